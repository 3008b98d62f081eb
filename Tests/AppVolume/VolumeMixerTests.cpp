/*
 * Tests when VolumeMixer makes, changes and stops taps, on a fake sound state, clock and tap
 * maker. A change of level or mute is stored and asks for a pass: the sound state is read as
 * background work, then applied on the main thread, where taps are made or adjusted. The fixture
 * runs that read at once unless holdReads is set, and its setLevel and toggleMute also run the
 * main thread. Tests that change the sound state or the apps themselves call apply() directly.
 * What happened is read from the maker's count and its last TapRecord.
 */
#include "Platform/Dispatch/ManualMainExecutor.hpp"
#include "QuorvelCore/Devices/AppVolume/VolumeMixer.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel;

namespace {

// What a tap was asked to do, kept by the maker after the mixer has destroyed the tap itself.
struct TapRecord {
    const std::vector<std::uint32_t>& processes() const { return processes_; }
    const std::string& outputUID() const { return output_; }

    std::vector<std::uint32_t> processes_;
    std::string output_;
    float gain = 1;
    bool heard = false;
    bool stopped = false;
};

// Shares its record with the maker, so stop() and the last gain can still be checked after this
// object is gone.
class FakeTap final : public AppVolumeTap {
public:
    explicit FakeTap(std::shared_ptr<TapRecord> record) : record_(std::move(record)) {}
    const std::vector<std::uint32_t>& processes() const override { return record_->processes_; }
    const std::string& outputUID() const override { return record_->output_; }
    void setGain(float g) override { record_->gain = g; }
    bool hasHeardSound() const override { return record_->heard; }
    void stop() override { record_->stopped = true; }

private:
    std::shared_ptr<TapRecord> record_;
};

class FakeMaker final : public AppVolumeTapMaker {
public:
    std::unique_ptr<AppVolumeTap> make(const std::vector<std::uint32_t>& processes, const std::string& output, int,
                                       float gain, AppVolumeTap::Failure& failure) override
    {
        // Counts attempts, failed ones included, which is how the tests see whether the mixer
        // tried again. After a failure, last still holds the previous tap's record.
        ++made;
        if (fail) {
            failure = {AppVolumeTap::Failure::Kind::start, 5};
            return nullptr;
        }
        // heard is copied at this point, so changing the maker's flag later does not affect a tap
        // already made.
        last = std::make_shared<TapRecord>(TapRecord{processes, output, gain, heard});
        return std::make_unique<FakeTap>(last);
    }
    int made = 0;
    bool fail = false;
    bool heard = true;
    std::shared_ptr<TapRecord> last;
};

struct Mixer {
    using Launch = std::map<std::string, std::string, std::less<>>;
    explicit Mixer(Launch launch = {}) : settings(folder.path("settings.json"))
    {
        sound.outputUID = "sink.a";
        // The second number of a row is matched with a process's pid and the first is what the tap
        // receives: pids 1000 and 1001 of the browser lead to a tap on 42 and 43.
        sound.processes = {{42, 1000, true, false}, {43, 1001, true, false}};
        AppGroup browser;
        browser.id = "app:/usr/share/applications/browser.desktop";
        browser.name = "Browser";
        ProcessSample a, b;
        a.pid = 1000;
        b.pid = 1001;
        browser.processes = {a, b};
        apps = {browser};
        settings.set(VolumeMixer::switchKey, true);
        VolumeMixer::Environment environment;
        environment.defaults = &settings;
        environment.main = &main;
        environment.clock = &clock;
        // Delayed work is dropped, so passes come just from what the test does and not from a
        // timer.
        environment.after = [](double, std::function<void()>) {};
        environment.background = [this](std::function<void()> work) {
            if (holdReads)
                heldReads.push_back(std::move(work));
            else
                work();
        };
        environment.readSound = [this] {
            ++reads;
            return sound;
        };
        environment.apps = [this] { return apps; };
        environment.taps = &maker;
        environment.launchArguments = std::move(launch);
        environment.ownPid = 1;
        // A fixed time keeps the log line comparable as a whole string.
        environment.timeOfDay = [] { return std::string("10:15:00"); };
        mixer = std::make_unique<VolumeMixer>(std::move(environment));
    }
    // A change and the pass it asks for (read inline here, applied on the test's main thread).
    void setLevel(double level)
    {
        mixer->setLevel(level, app);
        main.runPending();
    }
    void toggleMute()
    {
        mixer->toggleMute(app);
        main.runPending();
    }

    const std::string app = "app:/usr/share/applications/browser.desktop";
    quorvel::testing::TemporaryFolder folder;
    SettingsStore settings;
    ManualMainExecutor main;
    FakeClock clock;
    FakeMaker maker;
    SoundState sound;
    std::vector<AppGroup> apps;
    // With holdReads, background work waits in heldReads until the test runs it.
    bool holdReads = false;
    std::vector<std::function<void()>> heldReads;
    int reads = 0;
    // Declared last so that it is destroyed before the settings, clock and maker its environment
    // points to.
    std::unique_ptr<VolumeMixer> mixer;
};

} // namespace

TEST(VolumeMixer, FullVolumeNeedsNoTapAndMuteKeepsTheLevel)
{
    Mixer m;
    m.setLevel(0.3);
    ASSERT_TRUE(m.mixer->hasTap(m.app));
    EXPECT_EQ(m.maker.last->processes(), (std::vector<std::uint32_t>{42, 43}));
    // 0.3 squared. Muting below sets the gain to 0 but keeps 0.3 in the setting, which is where
    // the unmuted gain comes from again.
    EXPECT_FLOAT_EQ(m.maker.last->gain, 0.09f);
    m.toggleMute();
    EXPECT_EQ(m.mixer->setting(m.app), AppVolumeSetting(0.3, true));
    EXPECT_EQ(m.maker.last->gain, 0);
    m.toggleMute();
    EXPECT_FLOAT_EQ(m.maker.last->gain, 0.09f);
    m.toggleMute();
    m.setLevel(0);
    EXPECT_TRUE(m.mixer->setting(m.app).muted); // a muted slider moved to 0 stays muted
    m.setLevel(0.2);
    // A level above 0 lifts the mute, unlike the move to 0 before it.
    EXPECT_FALSE(m.mixer->setting(m.app).muted);
    std::shared_ptr<TapRecord> tap = m.maker.last;
    // 0.996 counts as full volume, so the tap is stopped and removed, not kept at a gain near 1.
    m.setLevel(0.996);
    EXPECT_FALSE(m.mixer->hasTap(m.app));
    EXPECT_TRUE(tap->stopped);
}

TEST(VolumeMixer, ATapIsReplacedWhenItsProcessesOrOutputChange)
{
    Mixer m;
    m.setLevel(0.5);
    std::shared_ptr<TapRecord> first = m.maker.last;
    // A new stream from pid 1001, already one of the browser's processes. The tap's process list
    // no longer matches, so the mixer stops it and makes one for all three.
    m.sound.processes.push_back({44, 1001, true, false});
    m.mixer->apply(m.sound, m.apps);
    EXPECT_TRUE(first->stopped);
    EXPECT_EQ(m.maker.last->processes(), (std::vector<std::uint32_t>{42, 43, 44}));
    std::shared_ptr<TapRecord> second = m.maker.last;
    m.sound.outputUID = "sink.b";
    m.mixer->apply(m.sound, m.apps);
    EXPECT_TRUE(second->stopped);
    EXPECT_EQ(m.maker.last->outputUID(), "sink.b");
    m.apps.clear(); // the app quit: its setting goes
    m.mixer->apply(m.sound, m.apps);
    EXPECT_FALSE(m.mixer->hasTap(m.app));
    EXPECT_TRUE(m.mixer->settings().empty());
}

TEST(VolumeMixer, AFailedTapIsNotRetriedForThirtySecondsOfUptime)
{
    Mixer m;
    m.maker.fail = true;
    m.setLevel(0.5);
    EXPECT_EQ(m.mixer->problem(), "Quorvel couldn't change Browser's volume, so it plays as before.");
    // 29 seconds after the failure the new level is stored, but the pass makes no second attempt.
    m.clock.advance(29);
    m.setLevel(0.4);
    EXPECT_EQ(m.maker.made, 1);
    m.clock.setNow(0); // a wall-clock step changes nothing
    m.maker.fail = false;
    // 30.5 seconds of uptime have now passed since the failure, so this pass tries again, and its
    // success clears the problem.
    m.clock.advance(1.5);
    m.mixer->apply(m.sound, m.apps);
    EXPECT_EQ(m.maker.made, 2);
    EXPECT_FALSE(m.mixer->problem());
}

TEST(VolumeMixer, ASilentTapWhileUnknownMeansRefusedButAnAppliedOneDoesNot)
{
    Mixer heard;
    heard.setLevel(0.5);
    heard.clock.advance(5);
    heard.mixer->apply(heard.sound, heard.apps);
    // Hearing sound keeps the tap but does not move the permission on from unknown.
    EXPECT_EQ(heard.mixer->permission(), AudioCapturePermission::State::unknown);
    EXPECT_TRUE(heard.mixer->hasTap(heard.app));

    Mixer silent;
    silent.maker.heard = false;
    silent.setLevel(0.5);
    silent.clock.advance(4);
    silent.mixer->apply(silent.sound, silent.apps);
    EXPECT_TRUE(silent.mixer->hasTap(silent.app)); // not more than 4 s yet
    // 4.5 seconds without sound is past the limit: the mixer takes the permission as refused and
    // gives up the tap.
    silent.clock.advance(0.5);
    silent.mixer->apply(silent.sound, silent.apps);
    EXPECT_EQ(silent.mixer->permission(), AudioCapturePermission::State::refused);
    EXPECT_FALSE(silent.mixer->hasTap(silent.app));
    EXPECT_EQ(silent.mixer->problem(), "macOS hasn't allowed Audio Recording for Quorvel, so each app keeps its "
                                       "own volume. You can allow it in System Settings.");
}

TEST(VolumeMixer, PresetIsReadOnceFromTheLaunchArguments)
{
    // The text is an app id, an equals sign and a level. One apply() is enough to take it up,
    // without setLevel, and 0.25 becomes a gain of 0.0625.
    Mixer m(Mixer::Launch{{"qv.volumeLevel", "app:/usr/share/applications/browser.desktop=0.25"}});
    m.mixer->apply(m.sound, m.apps);
    ASSERT_TRUE(m.mixer->hasTap(m.app));
    EXPECT_FLOAT_EQ(m.maker.last->gain, 0.0625f);

    Mixer bad(Mixer::Launch{{"qv.volumeLevel", "a=b=0.25"}});
    bad.mixer->apply(bad.sound, bad.apps);
    // A text with two equals signs leaves no setting behind.
    EXPECT_TRUE(bad.mixer->settings().empty());
}

TEST(VolumeMixer, TheLogLineAndItsFileNeverFollowALink)
{
    Mixer m;
    m.setLevel(0.5);
    // The settings part prints the level, 0.50, and the taps part the gain, 0.25, so both can be
    // read from one line.
    EXPECT_EQ(m.mixer->logLine(m.sound),
              "10:15:00  on true, permission unknown, output sink.a, settings "
              "[\"app:/usr/share/applications/browser.desktop\": \"0.50\"], taps "
              "[app:/usr/share/applications/browser.desktop: 2 process(es), gain 0.25, heard true], problem none\n");
    m.mixer->turnOff();
    // Turning off clears the settings as well as the taps; an empty settings map prints as [:].
    EXPECT_EQ(m.mixer->logLine(m.sound),
              "10:15:00  on false, permission unknown, output sink.a, settings [:], taps [], problem none\n");

    std::string target = m.folder.write("target", "");
    m.folder.link("volume.log", target);
    Mixer logged(Mixer::Launch{{"qv.volumeLog", m.folder.path("volume.log")}});
    logged.mixer->apply(logged.sound, logged.apps);
    // The log path is a link to target, and the pass must leave that file empty.
    EXPECT_EQ(m.folder.read("target"), "");
    Mixer plain(Mixer::Launch{{"qv.volumeLog", m.folder.path("plain.log")}});
    plain.mixer->apply(plain.sound, plain.apps);
    plain.mixer->apply(plain.sound, plain.apps);
    // Two passes append two lines. The size can be compared because the time is fixed and nothing
    // changes between the passes, so the lines have equal length.
    EXPECT_EQ(m.folder.read("plain.log").size(), 2 * plain.mixer->logLine(plain.sound).size());
}

TEST(VolumeMixer, ADraggedSliderReadsTheServerOffTheMainThreadOneReadAtATime)
{
    Mixer m;
    m.holdReads = true;
    // Calls the mixer directly, since the fixture's setLevel would also run the main thread. The
    // first change sends out a read and the other seven find it still out.
    for (double level : {0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2})
        m.mixer->setLevel(level, m.app);
    // Each change is stored at once; the server was not read on this thread and only one read is out.
    EXPECT_EQ(m.mixer->setting(m.app).level, 0.2);
    EXPECT_EQ(m.reads, 0);
    ASSERT_EQ(m.heldReads.size(), 1u);
    EXPECT_FALSE(m.mixer->hasTap(m.app));

    auto runHeld = [&m] {
        // The held work is moved out first because runPending() can start another pass, which adds
        // a new read to heldReads. That one has to wait for the next runHeld().
        std::vector<std::function<void()>> held = std::move(m.heldReads);
        m.heldReads.clear();
        for (auto& work : held)
            work();
        m.main.runPending();
    };
    runHeld();
    // The changes made while the read was out are taken up by exactly one more pass.
    ASSERT_TRUE(m.mixer->hasTap(m.app));
    ASSERT_EQ(m.heldReads.size(), 1u);
    m.mixer->setLevel(0.5, m.app);
    EXPECT_EQ(m.heldReads.size(), 1u);
    runHeld();
    EXPECT_FLOAT_EQ(m.maker.last->gain, 0.25f);
    runHeld(); // the pass asked for by the last change
    EXPECT_TRUE(m.heldReads.empty());
    // One read for the eight changes, one for those made while it was out, and one for the 0.5 set
    // during the second. The tap was made once and then just had its gain changed.
    EXPECT_EQ(m.reads, 3);
    EXPECT_EQ(m.maker.made, 1);
}

TEST(VolumeMixer, APassComingBackAfterTheMixerWentTouchesNothing)
{
    Mixer m;
    m.holdReads = true;
    m.mixer->setLevel(0.5, m.app);
    // The read is still out when the mixer is destroyed, and the fixture it reads from lives on.
    m.mixer.reset();
    for (auto& work : m.heldReads)
        work();
    // The finished read still posts its one task to the main thread, which must run without
    // reaching the destroyed mixer; no tap is made.
    EXPECT_EQ(m.main.runPending(), 1u);
    EXPECT_EQ(m.maker.made, 0);
}
