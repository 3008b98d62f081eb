// Fan control, the launch-argument fan check and per-app volume: made on first use, fed from the newest
// sampler update, and given back by the application delegate before the app exits.

#include "QuorvelApp/Model/AppModel.hpp"

#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Helper/FanDiagnostic.hpp"
#include "QuorvelApp/Helper/HelperClient.hpp"
#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelCore/Devices/AppVolume/VolumeMixer.hpp"
#include "QuorvelCore/Fans/XcodeBuild.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <initializer_list>
#include <unistd.h>

namespace quorvel {
namespace {

using LaunchArguments = std::map<std::string, std::string, std::less<>>;

// Fan control's and the fan check's waits, on the model's own delayed work: they end with the model.
class ModelScheduler final : public HelperScheduler {
public:
    // Takes the delaying function from outside, since runAfter belongs to AppModel. fans() passes
    // a lambda that captures the model's `this`, so a scheduler must not be used once its model is
    // gone.
    explicit ModelScheduler(std::function<void(double, std::function<void()>)> after) : after_(std::move(after)) {}
    void after(double seconds, std::function<void()> work) override { after_(seconds, std::move(work)); }

private:
    std::function<void(double, std::function<void()>)> after_;
};

// The keys that drive the fans or write files count only when given on this run's command line.
LaunchArguments launchArguments(const SettingsStore& settings, std::initializer_list<std::string_view> keys)
{
    // Holds just the keys that were given, so an empty map means none was. runFanTestIfAsked()
    // relies on that to decide whether to make the check at all.
    LaunchArguments found;
    for (std::string_view key : keys)
        if (std::optional<std::string> value = settings.launchArgument(key))
            found.emplace(std::string(key), *value);
    return found;
}

// The fan calls when no helper client exists: nothing is held, so nothing is reported as held.
FanCalls noHelperCalls()
{
    static const std::string noAnswer = tr("The helper didn't answer, so the fans stay with macOS.");
    FanCalls calls;
    // hold, release and status answer before they return, so a caller waiting on `done` isn't left
    // hanging. The message reports that the hold was not taken; a call that succeeds passes no
    // message.
    calls.hold = [](double, double, std::function<void(FanCalls::Message)> done) { done(noAnswer); };
    calls.release = [](std::function<void(FanCalls::Message)> done) { done(noAnswer); };
    calls.status = [](std::function<void(std::optional<FanStatusWire>)> done) { done(std::nullopt); };
    calls.releaseNow = [] {};
    return calls;
}

FanCalls fanCallsOf(HelperClient* client)
{
    return client ? FanCalls::of(*client) : noHelperCalls();
}

} // namespace

// Makes the fan control on the first call and returns the same object afterwards. Code that only
// wants to read fan state should keep in mind that calling this creates it.
FanControl& AppModel::fans()
{
    if (!fans_) {
        if (!fanScheduler_)
            fanScheduler_ = std::make_unique<ModelScheduler>(
                [this](double seconds, std::function<void()> work) { runAfter(seconds, std::move(work)); });
        // Calls supplied in services_ win over the helper client, which is how the fixture
        // replaces the helper. The scheduler is handed over by reference, so it has to exist
        // before this line and last as long as fans_.
        fans_ = std::make_unique<FanControl>(services_.fanCalls ? *services_.fanCalls
                                                                : fanCallsOf(services_.helperClient),
                                             *services_.settings, *services_.main, *fanScheduler_);
        fans_->setOnChange([this] { emit fansChanged(); });
    }
    return *fans_;
}

// Builds the context anew from the newest update on each call. Before the first update it returns
// a default context, so callers need no check of their own.
FanControl::Context AppModel::fanContext() const
{
    FanControl::Context context;
    if (!latest_)
        return context;
    const Snapshot& snapshot = latest_->snapshot;
    context.celsius = snapshot.system.heat.cpuCelsius;
    // A Mac without a battery has no battery sample and counts as not on battery.
    context.onBattery = snapshot.system.battery && snapshot.system.battery->onBattery;
    context.xcodeBuilding = XcodeBuild::isBuilding(snapshot.apps, snapshot.guide);
    return context;
}

// A function in services_ decides alone when it is set; otherwise the client's state does. No
// client at all reads as not running.
bool AppModel::helperRunning() const
{
    if (services_.helperRunning)
        return services_.helperRunning();
    return services_.helperClient && services_.helperClient->state().kind == HelperClient::State::Kind::running;
}

bool AppModel::fanControlOn() const
{
    if (services_.fanControlOn)
        return services_.fanControlOn();
    return FeatureFlags::shared().isOn(FeatureFlag::fanControl);
}

bool AppModel::ranFanTest() const
{
    return fanDiagnostic_ && fanDiagnostic_->ran();
}

void AppModel::runFanTestIfAsked()
{
    if (!fanDiagnostic_) {
        LaunchArguments asked =
            launchArguments(*services_.settings, {"qv.fanHold", "qv.fanCurve", "qv.fanTest", "qv.fanTestStops"});
        // Without any of the keys nothing can start this run; the check stays unmade.
        if (asked.empty())
            return;
        HelperClient* client = services_.helperClient;
        FanDiagnostic::Environment environment;
        environment.launchArguments = std::move(asked);
        environment.fanControlOn = [] { return FeatureFlags::shared().isOn(FeatureFlag::fanControl); };
        environment.helper = client;
        // Passed as functions, so the fan control is made and the context read when the check asks
        // for them, not while this environment is being filled.
        environment.fans = [this]() -> FanControl& { return fans(); };
        environment.context = [this] { return fanContext(); };
        // Goes straight to the helper client or to the no-answer calls; services_.fanCalls, which
        // fans() prefers, isn't consulted here.
        environment.script.fans = fanCallsOf(client);
        environment.script.helperState = [client] { return client ? client->state() : HelperClient::State(); };
        environment.script.after = [this](double seconds, std::function<void()> work) {
            runAfter(seconds, std::move(work));
        };
        environment.script.timeOfDay = localTimeOfDay;
        fanDiagnostic_ = std::make_unique<FanDiagnostic>(std::move(environment));
    }
    fanDiagnostic_->runIfAsked();
}

// Makes the mixer on first use. Everything that changes later, such as the app list and the
// feature flag, goes in as a function, so the mixer sees current values without being rebuilt.
VolumeMixer& AppModel::volume()
{
    if (!volume_) {
        VolumeMixer::Environment environment;
        environment.defaults = services_.settings;
        environment.main = services_.main;
        environment.clock = services_.clock;
        environment.after = [this](double seconds, std::function<void()> work) {
            runAfter(seconds, std::move(work));
        };
        // Without a background runner the work runs at once on the calling thread, so the caller
        // waits for it to finish.
        environment.background = services_.background ? services_.background
                                                       : [](std::function<void()> work) { work(); };
        environment.readSound = services_.readSound ? services_.readSound : [] { return SoundState(); };
        // Returns a copy of the newest apps, or an empty list before the first update.
        environment.apps = [this] { return latest_ ? latest_->snapshot.apps : std::vector<AppGroup>(); };
        environment.featureOn = [] { return FeatureFlags::shared().isOn(FeatureFlag::volumeMixer); };
        environment.taps = services_.volumeTaps;
        environment.launchArguments = launchArguments(*services_.settings, {"qv.volumeLevel", "qv.volumeLog"});
        environment.ownPid = ::getpid();
        volume_ = std::make_unique<VolumeMixer>(std::move(environment));
    }
    return *volume_;
}

} // namespace quorvel
