/*
 * Queues each caller's callback, starts a walk only when none is running and hands the one result
 * to the whole queue. With a runner and a main executor, the walk goes to the runner and finish()
 * is posted back, so the flag and the queue are not touched by the walk itself.
 */
#include "QuorvelApp/Screens/Storage/InstalledSizeMeasurement.hpp"

#include "Platform/Dispatch/MainExecutor.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Screens/Storage/StorageScreenContent.hpp"

namespace quorvel {

InstalledSizeMeasurement& InstalledSizeMeasurement::shared()
{
    static InstalledSizeMeasurement measurement;
    return measurement;
}

void InstalledSizeMeasurement::measure(const AppServices& services, Done done)
{
    if (!services.storage.measure)
        return;
    waiting_.push_back(std::move(done));
    if (running_)
        return;
    running_ = true;
    ++walks_;
    const std::function<StorageReader::Installed()> walk = services.storage.measure;
    // Lacking either one, the walk blocks right here and `done` has run before measure() returns.
    if (!services.storage.measureRunner || !services.main) {
        finish(services, walk());
        return;
    }
    // The services are copied: the walk may end after the screen that asked is gone.
    services.storage.measureRunner([this, services, walk] {
        const StorageReader::Installed installed = walk();
        services.main->post([this, services, installed] { finish(services, installed); });
    });
}

void InstalledSizeMeasurement::finish(const AppServices& services, const StorageReader::Installed& installed)
{
    if (services.settings) {
        services.settings->set(storageScreen::appsBytesKey, static_cast<double>(installed.apps));
        services.settings->set(storageScreen::systemBytesKey, static_cast<double>(installed.system));
        services.settings->set(storageScreen::appsAtKey, services.clock->now());
    }
    running_ = false;
    // The flag and the queue are reset before the callbacks run, so one that calls measure() again
    // starts a new walk and waits in a fresh queue.
    std::vector<Done> waiting = std::move(waiting_);
    waiting_.clear();
    for (Done& done : waiting)
        done(installed);
}

} // namespace quorvel
