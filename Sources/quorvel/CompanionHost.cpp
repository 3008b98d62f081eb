#include "CompanionHost.hpp"

#include "Platform/Bundles/SystemApps.hpp"
#include "Platform/Requests/RequestPoster.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Ask/SharedVerdict.hpp"
#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelCore/Sampling/ForegroundSamplerQueue.hpp"
#include "QuorvelShared/Identifiers.hpp"
#include "QuorvelShared/RequestContract.hpp"

#include <chrono>
#include <ctime>
#include <malloc.h>
#include <thread>

namespace quorvel {
namespace {

// While the server runs, its sampler reads the machine this often.
constexpr double serverInterval = 5;
// A first call waits for the second pass, the first with CPU rates, at most this long. It is far longer than
// the sampling period: on a loaded machine the passes themselves take seconds, and an answer from the first
// pass alone would call a busy machine idle.
constexpr auto firstLookLimit = std::chrono::seconds(30);

double wallClock()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

CompanionHost::CompanionHost() : flags_(SettingsStore::standard(), [](const std::string&) {}) {}

CompanionHost::~CompanionHost()
{
    sampler_.reset();
    if (portsWarmUp_.joinable())
        portsWarmUp_.join();
}

std::shared_ptr<const ProcessGuide> CompanionHost::guide()
{
    if (!guide_)
        guide_ = ProcessGuide::bundled();
    return guide_;
}

Sampler& CompanionHost::sampler()
{
    if (!sampler_) {
        SystemApps apps = SystemApps::load();
        Sampler::Options options;
        options.visibleInterval = serverInterval;
        Sampler::Environment environment;
        // Someone waits for every answer of the tool, so its passes run at normal priority.
        environment.queue = makeForegroundSamplerQueue();
        sampler_ = std::make_unique<Sampler>(guide(), flags_, options, apps.bundles, apps.rules,
                                             std::move(environment));
    }
    return *sampler_;
}

MacAnswers CompanionHost::answersFor(std::shared_ptr<const Sampler::Update> update)
{
    std::optional<SharedVerdict> shared = SharedVerdict::read(
        SharedVerdict::defaultURL(), [](std::int32_t pid) { return SharedVerdict::isQuorvel(pid); });
    std::shared_ptr<const Snapshot> snapshot(update, &update->snapshot);
    return MacAnswers(std::move(snapshot), update->verdict, std::move(shared), guide());
}

MacAnswers CompanionHost::lookOnce(bool withPorts)
{
    Sampler& look = sampler();
    look.setPortsWanted(withPorts);
    // CPU shares need two readings of the counters: the second pass starts as the running sampler's does.
    auto began = std::chrono::steady_clock::now();
    look.sampleNow();
    std::chrono::duration<double> firstPass = std::chrono::steady_clock::now() - began;
    std::this_thread::sleep_for(std::chrono::duration<double>(Sampler::secondPassWait(firstPass.count())));
    return answersFor(std::make_shared<const Sampler::Update>(look.sampleNow()));
}

std::vector<ListeningPort> CompanionHost::readPorts(const Snapshot& snapshot)
{
    std::lock_guard lock(portsMutex_);
    return ports_.read(snapshot.apps);
}

MacAnswers CompanionHost::latest(bool wantPorts)
{
    Sampler& running = sampler();
    if (!started_) {
        // The start runs a pass at once and a second one a second after it began, the first with CPU rates.
        started_ = true;
        running.setOnUpdate([this](Sampler::Update update) {
            auto shared = std::make_shared<const Sampler::Update>(std::move(update));
            bool first = false;
            {
                std::lock_guard lock(mutex_);
                latest_ = shared;
                first = ++passes_ == 1;
                updated_.notify_all();
            }
            if (first)
                portsWarmUp_ = std::thread([this, shared] {
                    readPorts(shared->snapshot);
                });
            // The server sits idle between passes seconds apart: the pass's working memory (samples, groups,
            // the replaced update) goes back to the system instead of waiting in the allocator.
            malloc_trim(0);
        });
        running.start();
    }
    std::unique_lock lock(mutex_);
    updated_.wait_for(lock, firstLookLimit, [this] { return passes_ >= 2; });
    if (!latest_) {
        lock.unlock();
        auto update = std::make_shared<const Sampler::Update>(running.sampleNow());
        lock.lock();
        latest_ = std::move(update);
    }
    std::shared_ptr<const Sampler::Update> update = latest_;
    lock.unlock();
    // Ports are read for the call that asks, over the latest pass's processes, not by a pass of their own;
    // the pass stays shared, not copied for them.
    if (!wantPorts)
        return answersFor(std::move(update));
    std::vector<ListeningPort> ports = readPorts(update->snapshot);
    return answersFor(std::move(update)).withPorts(std::move(ports));
}

std::shared_ptr<const HistoryStore> CompanionHost::history()
{
    if (!history_) {
        // Absent until the app has written a history file; asked again at the next call.
        db::DatabaseError error;
        history_ = HistoryStore::openReadOnly(Identifiers::historyDatabase().string(), error);
    }
    return history_;
}

bool CompanionHost::mcpIsEnabled()
{
    return SettingsStore::standard().boolValue(QuitRequest::enabledKey);
}

MCPServer::Environment CompanionHost::environment()
{
    MCPServer::Environment environment;
    environment.isEnabled = mcpIsEnabled;
    environment.answers = [this](bool withPorts) { return latest(withPorts); };
    environment.history = [this] { return history(); };
    environment.askToQuit = [](const std::string& appName) { return RequestPoster::askToQuit(appName); };
    environment.version = QUORVEL_VERSION;
    environment.home = Identifiers::homeFolder().value_or("/").string();
    environment.now = wallClock;
    environment.timeZone = DateText::localTimeZone;
    return environment;
}

} // namespace quorvel
