#include "ModelHarness.hpp"

#include "QuorvelApp/Helper/HelperClient.hpp"
#include "QuorvelCore/Devices/AppVolume/VolumeMixer.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quorvel {
namespace {

using testing::ModelHarness;
using testing::row;
using testing::updateAt;

// A file that can't be opened gives an empty string, so a missing log shows up as a failed text
// check.
std::string contents(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the model's delayed work, and what it posts to the main thread, until nothing is left.
void drain(ModelHarness& harness)
{
    // Work may schedule more work, so the loop runs until the list is empty. The limit of 1000
    // rounds keeps a chain that renews itself from hanging the test.
    for (int guard = 0; guard < 1000 && !harness.scheduled.empty(); ++guard) {
        // Moved out and erased before it runs, because the work may add to the same list, which
        // could otherwise invalidate the entry while it is in use.
        auto work = std::move(harness.scheduled.front().second);
        harness.scheduled.erase(harness.scheduled.begin());
        work();
        harness.main.runPending();
    }
}

// A helper client for a helper that was never installed: it cannot connect.
struct AbsentHelper {
    // The client is given pointers to the harness's main queue and settings, so the harness has to
    // outlive this object.
    explicit AbsentHelper(ModelHarness& harness)
    {
        HelperClient::Environment environment;
        environment.main = &harness.main;
        environment.scheduler = &scheduler;
        environment.settings = &harness.settings;
        environment.registration =
            std::make_shared<SimulatedHelperRegistration>(HelperRegistration::Status::notFound);
        // An empty connection stands for a helper that can't be reached.
        environment.connect = [](std::function<void()>) { return std::shared_ptr<HelperConnection>(); };
        environment.ownTeam = [] { return std::optional<std::string>("T"); };
        client = std::make_unique<HelperClient>(std::move(environment));
    }
    ManualHelperScheduler scheduler;
    // Declared after the scheduler, so it is destroyed first and its pointer to the scheduler
    // stays valid until then.
    std::unique_ptr<HelperClient> client;
};

// What the mixer asked of its last tap, readable after the mixer destroyed the tap.
struct TapRecord {
    std::vector<std::uint32_t> processes;
    float gain = 1;
    bool stopped = false;
};

// Keeps all its state in the shared record, apart from the output name. The mixer owns the tap and
// may destroy it, but the test can still read the record.
class RecordingTap final : public AppVolumeTap {
public:
    RecordingTap(std::shared_ptr<TapRecord> record, std::string output)
        : record_(std::move(record)), output_(std::move(output))
    {
    }
    const std::vector<std::uint32_t>& processes() const override { return record_->processes; }
    const std::string& outputUID() const override { return output_; }
    void setGain(float next) override { record_->gain = next; }
    bool hasHeardSound() const override { return true; }
    void stop() override { record_->stopped = true; }

private:
    std::shared_ptr<TapRecord> record_;
    std::string output_;
};

struct RecordingTaps final : AppVolumeTapMaker {
    std::unique_ptr<AppVolumeTap> make(const std::vector<std::uint32_t>& processes, const std::string& output, int,
                                       float gain, AppVolumeTap::Failure&) override
    {
        // Replaced each time a tap is made, so the test sees the newest one only. The starting
        // gain is stored here; later changes arrive through setGain.
        last = std::make_shared<TapRecord>(TapRecord{processes, gain});
        return std::make_unique<RecordingTap>(last, output);
    }
    std::shared_ptr<TapRecord> last;
};

TEST(AppModelDevices, TheFanCheckStartsFromPublishingOnceAndOnlyFromTheCommandLine)
{
    testing::TemporaryFolder logs;
    const std::string log = logs.path("fan.log");
    // The switch and log path are passed as command line arguments, unlike the second half of the
    // test, which puts the same key in the settings.
    ModelHarness harness({"-qv.fanTest", log});
    harness.settings.set("onboarded", true);
    AbsentHelper helper(harness);
    AppServices services = harness.services();
    services.helperClient = helper.client.get();
    AppModel& model = harness.build(services);

    // Hidden: nothing publishes, so nothing starts.
    harness.deliver(updateAt(harness.clock, {row("a", "A", 10)}));
    EXPECT_FALSE(model.ranFanTest());

    model.setWindowVisible(true);
    harness.main.runPending();
    EXPECT_TRUE(model.ranFanTest());
    // The check runs as delayed steps, so it has to be drained before the log is complete. The
    // update after it publishes again and gives a second run the chance to start.
    drain(harness);
    harness.deliver(updateAt(harness.clock, {row("a", "A", 10)}));
    drain(harness);

    const std::string text = contents(log);
    EXPECT_NE(text.find("  helper: notInstalled\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  before: no answer from the helper\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("  stopped: the fans can't be controlled here, so nothing was changed")) << text;
    // Started once: the second publish wrote no second run.
    EXPECT_EQ(text.find("helper:"), text.rfind("helper:"));

    // A stored value never drives the fans or writes a file.
    const std::string stored = logs.path("stored.log");
    ModelHarness storedOnly;
    storedOnly.settings.set("onboarded", true);
    storedOnly.settings.set("qv.fanTest", stored);
    AppModel& other = storedOnly.build();
    other.setWindowVisible(true);
    storedOnly.deliver(updateAt(storedOnly.clock, {row("a", "A", 10)}));
    drain(storedOnly);
    EXPECT_FALSE(other.ranFanTest());
    EXPECT_FALSE(std::filesystem::exists(stored));
}

TEST(AppModelDevices, FansAndVolumeFollowTheNewestUpdateEvenWhileHidden)
{
    ModelHarness harness;
    harness.settings.set("onboarded", true);
    harness.settings.set(VolumeMixer::switchKey, true);
    RecordingTaps taps;
    SoundState sound;
    sound.outputUID = "sink.a";
    // The audio side knows the player as 42 and the system knows it as pid 4242. The mixer has to
    // match the pid with the app's process and then tap number 42, as checked below.
    sound.processes = {{42, 4242, true, false}};
    AppServices services = harness.services();
    services.volumeTaps = &taps;
    services.readSound = [&sound] { return sound; };
    // The volume switch, the taps and the sound reader are all in place before this call, since
    // the model takes its services when it is built.
    AppModel& model = harness.build(services);

    AppGroup player = row("app:player", "Player", 5);
    ProcessSample process;
    process.pid = 4242;
    player.processes = {process};
    Sampler::Update update = updateAt(harness.clock, {player});
    update.snapshot.system.heat.cpuCelsius = 86.5;
    update.snapshot.system.battery = BatterySample{};
    update.snapshot.system.battery->onBattery = true;
    harness.deliver(update);
    ASSERT_TRUE(model.snapshot().apps.empty()); // nothing published while hidden

    // Read from the newest update received, not from the published snapshot, which was just shown
    // to be empty.
    const FanControl::Context context = model.fanContext();
    EXPECT_EQ(context.celsius, 86.5);
    EXPECT_TRUE(context.onBattery);
    EXPECT_FALSE(context.xcodeBuilding);

    // Made once and kept.
    EXPECT_EQ(&model.fans(), &model.fans());
    VolumeMixer& mixer = model.volume();
    EXPECT_EQ(&mixer, &model.volume());

    mixer.setLevel(0.5, "app:player");
    harness.main.runPending(); // the pass's read comes back to the main thread
    ASSERT_NE(taps.last, nullptr);
    EXPECT_EQ(taps.last->processes, std::vector<std::uint32_t>{42});
    // A level of 0.5 gives a gain of 0.25, so the level is not passed on as the raw gain.
    EXPECT_FLOAT_EQ(taps.last->gain, 0.25f);
    mixer.stopAll();
    // Read through the shared record, which stays valid even if the mixer has already let go of
    // the tap.
    EXPECT_TRUE(taps.last->stopped);
}

TEST(AppModelDevices, WithoutAHelperClientFanControlHoldsNothing)
{
    ModelHarness harness;
    harness.settings.set("onboarded", true);
    AppModel& model = harness.build();
    harness.deliver(updateAt(harness.clock, {row("a", "A", 10)}));

    // The context is passed as a function, so fan control can ask for current readings whenever it
    // needs them. No helper client was supplied, so the custom mode can't be held.
    model.fans().set(FanControl::Mode::custom(0.5), [&model] { return model.fanContext(); });
    harness.main.runPending();
    drain(harness);

    // The request falls back to automatic, and the note tells the user why. Keeping the custom
    // mode would show a setting that nothing is applying.
    EXPECT_EQ(model.fans().mode(), FanControl::Mode::automatic());
    EXPECT_EQ(model.fans().note(), "The helper didn't answer, so the fans stay with macOS.");
}

} // namespace
} // namespace quorvel
