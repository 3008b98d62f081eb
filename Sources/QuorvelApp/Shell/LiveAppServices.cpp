/*
 * Fills the AppServices record the model runs on, mostly with closures that do their work when
 * called, such as opening the history or making the sampler. The constructor loads the desktop's
 * applications and builds the helper bridge; services() then hands out raw pointers into Parts
 * next to those closures. The receiver must therefore let go of the record's pointers before this
 * object is destroyed. History is optional: when it cannot be opened the closure answers null.
 */
#include "QuorvelApp/Shell/LiveAppServices.hpp"

#include "Platform/Bundles/SystemApps.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Alerts/NotchBanner.hpp"
#include "QuorvelApp/Helper/HelperClient.hpp"
#include "QuorvelApp/Shell/HelperBridge.hpp"
#include "QuorvelApp/Shell/QtMainExecutor.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/History/FirstLook.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/History/PowerLogImporter.hpp"
#include "QuorvelCore/Model/SystemSample.hpp"
#include "QuorvelCore/Signing/TrustReader.hpp"
#include "QuorvelCore/Startup/StartupItemsReader.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include <QThreadPool>

#include <cstdio>

namespace quorvel {

namespace {

// The sampler as the model drives it.
class SamplerSource : public UpdateSource {
public:
    // The model sees only UpdateSource; this wrapper owns the real sampler and passes each call
    // straight on, so the sampler lives exactly as long as the source.
    SamplerSource(std::shared_ptr<const ProcessGuide> guide, Sampler::Options options, const SystemApps& apps)
        : sampler_(std::move(guide), FeatureFlags::shared(), options, apps.bundles, apps.rules)
    {
    }
    void setOnUpdate(Sampler::UpdateCallback callback) override { sampler_.setOnUpdate(std::move(callback)); }
    void start() override { sampler_.start(); }
    void setVisible(bool visible) override { sampler_.setVisible(visible); }
    void setHelperStats(std::vector<ProcessStatsWire> stats) override { sampler_.setHelperStats(std::move(stats)); }

private:
    Sampler sampler_;
};

} // namespace

// Order matters: members are destroyed from last to first, so the helper bridge goes while the
// executor it was built with still exists.
struct LiveAppServices::Parts {
    QtMainExecutor main;
    SystemApps apps;
    TrustReader trust;
    std::unique_ptr<HelperBridge> helper;
};

LiveAppServices::LiveAppServices(SettingsStore& settings) : parts_(std::make_unique<Parts>()), settings_(settings)
{
    parts_->apps = SystemApps::load();
    parts_->helper = std::make_unique<HelperBridge>(parts_->main, settings_);
}

// Defined here, where Parts is complete, because unique_ptr needs the full type to delete it.
LiveAppServices::~LiveAppServices() = default;

HelperLinkStatus& LiveAppServices::helperStatus()
{
    return parts_->helper->status();
}

void LiveAppServices::releaseFansNow()
{
    parts_->helper->client().releaseFansNow();
}

AppServices LiveAppServices::services()
{
    AppServices services;
    services.settings = &settings_;
    services.main = &parts_->main;
    // Work given here runs on a pool thread, not the main one. Anything that must touch the
    // interface afterwards has to go back through services.main.
    services.background = [](std::function<void()> work) {
        QThreadPool::globalInstance()->start([work = std::move(work)] { work(); }, QThread::LowPriority);
    };
    services.supportFolder = Identifiers::supportDirectory();

    services.loadGuide = [] { return ProcessGuide::bundled(); };
    // A copy, which the closure below copies again, so making a sampler never reaches back into
    // parts_.
    const SystemApps apps = parts_->apps;
    services.makeSampler = [apps](std::shared_ptr<const ProcessGuide> guide, Sampler::Options options) {
        return std::unique_ptr<UpdateSource>(std::make_unique<SamplerSource>(std::move(guide), options, apps));
    };
    services.openHistory = []() -> std::shared_ptr<HistoryStore> {
        // The folder has to exist before the database file can be opened in it. A failure here
        // answers null without a log line, while a failed open below prints its reason.
        if (!Identifiers::ensurePrivateDirectory(Identifiers::supportDirectory()))
            return nullptr;
        db::DatabaseError error;
        std::shared_ptr<HistoryStore> store = HistoryStore::open(Identifiers::historyDatabase().string(), error);
        if (!store)
            std::fprintf(stderr, "Quorvel: history is off for this run (%s)\n", error.message.c_str());
        return store;
    };
    // The closures capture this pointer instead of the whole object; the settings store must
    // outlive them.
    SettingsStore* settings = &settings_;
    std::shared_ptr<const DesktopAppCatalog> catalog = apps.catalog;
    services.importEarlierHistory = [settings](const std::shared_ptr<HistoryStore>& store,
                                               const std::shared_ptr<const ProcessGuide>& guide,
                                               bool buildFirstLook) -> std::optional<FirstLook> {
        // One install time is read first and used for both the import and the first look, so the
        // two agree on where the app's own history begins.
        const double installedAt = store->installedAt(SystemClock::shared().now());
        // Linux keeps no power log; the importer finds none unless one is configured, and that is normal.
        const PowerLogImporter importer(guide, FeatureFlags::shared(), [](const std::string&) {
            return std::optional<std::pair<std::string, std::optional<std::string>>>();
        });
        // Runs before the first look is built, so that the first look reads a store that already
        // holds whatever was imported.
        importer.run(*store, PowerLogImporter::defaultPath(*settings), installedAt, SystemClock::shared().now());
        if (!buildFirstLook)
            return std::nullopt;
        return FirstLook::build(*store, installedAt, activeProcessorCount(), LocalCalendar::shared());
    };

    services.trust = &parts_->trust;
    services.home = Identifiers::homeFolder().value_or("/").string();
    services.readStartupItems = [] {
        // The lookup passed to read() always answers nothing, so no item gets a text from it.
        const StartupItemsReader reader(StartupItemsReader::machine());
        return reader.read([](const std::string&) { return std::optional<std::string>(); });
    };
    services.banner = &NotchBanner::shared();
    services.helper = &parts_->helper->link();
    return services;
}

} // namespace quorvel
