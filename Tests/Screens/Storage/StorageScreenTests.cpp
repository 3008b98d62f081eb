/*
 * Runs the storage screen on an app model whose disks, size measurement, signals, dialogs and
 * timers the tests control. StorageScreenHarness turns a JSON text into fake disks, hooks them
 * into the model's services and delivers one snapshot. A screen made on that model fills itself
 * through the main queue, so settle() has to run before its rows are read. An eject goes from the
 * press through the question, the signals and a delayed call to the request and the toast. The
 * last test uses the real signaller and live child processes.
 */
#include "QuorvelApp/Screens/Storage/StorageScreen.hpp"

#include "AppModel/Children.hpp"
#include "AppModel/ModelHarness.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Model/DesktopWorkspace.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Screens/Storage/InstalledSizeMeasurement.hpp"
#include "QuorvelCore/Storage/FakeVolumeService.hpp"

#include <gtest/gtest.h>

#include <csignal>

namespace quorvel {
namespace {

constexpr std::uint64_t GB = 1'000'000'000;

// Process 101 holds the startup disk, and still that row must offer nothing. The stick has no
// holders and its eject is answered with success, so it can go without a question.
const char* disksJSON = R"json({
  "volumes": [
    {"name": "Debian GNU/Linux 12 (bookworm)", "mountPoint": "/", "total": 270000000000, "free": 80000000000,
     "internal": true, "ejectable": false, "startup": true},
    {"name": "Stick", "mountPoint": "/media/ada/Stick", "total": 64000000000, "free": 10000000000,
     "internal": false, "ejectable": true}
  ],
  "holders": {"/": [101], "/media/ada/Stick": []},
  "eject": {"/media/ada/Stick": "ejected"}
})json";

// Notes each signal in order and reports success without sending it, so made-up process ids cannot
// hit whatever runs under them. isRunning stays true, as if the apps had ignored the request.
struct RecordingSignaller final : ProcessSignaller {
    int send(const ProcessKey& key, int signal) override
    {
        sent.emplace_back(key, signal);
        return 0;
    }
    bool isRunning(const ProcessKey&) override { return true; }
    std::vector<std::pair<ProcessKey, int>> sent;
};

// The start time matters as much as the id, because both form the ProcessKey a signal is sent to.
// The quit test expects the default of 5 in each key.
AppGroup app(std::string name, std::int32_t pid, std::uint64_t start = 5)
{
    AppGroup group = testing::row("app:" + name, name, 1);
    ProcessSample process;
    process.pid = pid;
    process.startTime = start;
    process.name = name;
    group.processes = {process};
    group.mainPID = pid;
    return group;
}

// The service callbacks capture this, so the object must stay where it was built for as long as
// the model can call them.
class StorageScreenHarness {
public:
    // The JSON must be valid, because the parsed result is dereferenced at once. With withDisks
    // false the disks are still listed and just the service that ejects them is missing.
    explicit StorageScreenHarness(const char* json = disksJSON, std::vector<AppGroup> apps = {},
                                  bool withDisks = true, ProcessSignaller* realSignaller = nullptr)
        : disks(*FakeVolumeService::fromJSON(json))
    {
        AppServices services = harness.services();
        services.signaller = realSignaller ? realSignaller : &signaller;
        services.storage.volumes = [this] { return disks.volumes(); };
        services.storage.holders = [this](const std::string& mountPoint) { return disks.holders(mountPoint); };
        services.storage.breakdown = [](std::optional<std::uint64_t> apps, std::optional<std::uint64_t> system) {
            // Of 270 GB, 90 are used and 80 free, which leaves 100 GB in neither, as a root
            // reserve does. Once measured, the 90 GB split into 12 for the system, 3 for apps and
            // 75 for files. Before that an unknown system size counts as 0, while the apps' size
            // is passed on as unknown.
            const Figures data{270 * GB, 80 * GB, 80 * GB};
            return std::optional<StorageBreakdown>(
                StorageReader::breakdown(data, 190 * GB - 100 * GB, system.value_or(0), apps));
        };
        services.storage.measure = [this] {
            ++walks;
            return StorageReader::Installed{12 * GB, 3 * GB, 1000};
        };
        // Running the work at once keeps a test in one thread; holding it back lets a test look at
        // the screen while a measurement is pending.
        services.storage.measureRunner = [this](std::function<void()> work) {
            if (deferWalks)
                deferred.push_back(std::move(work));
            else
                work();
        };
        services.storage.disks = withDisks ? &disks : nullptr;
        model = &harness.build(services);
        model->setWindowVisible(true);
        Sampler::Update update = testing::updateAt(harness.clock, std::move(apps));
        update.snapshot.system.disk = DiskSample{270 * GB, 80 * GB};
        harness.deliver(update);
    }

    using Figures = StorageReader::Figures;
    // Runs the main thread's queue until nothing more is posted.
    void settle()
    {
        while (harness.main.runPending() > 0) {
        }
    }
    testing::ModelHarness harness;
    FakeVolumeService disks;
    RecordingSignaller signaller;
    bool deferWalks = false;
    std::vector<std::function<void()>> deferred;
    int walks = 0;
    AppModel* model = nullptr;
};

TEST(StorageScreen, LoadsTheDisksAndMeasuresOnceADay)
{
    StorageScreenHarness h;
    auto screen = std::make_unique<StorageScreen>(*h.model);
    h.settle();
    ASSERT_EQ(screen->volumes().size(), 2u);
    EXPECT_EQ(screen->diskRows()[0].button, ""); // the startup disk: no button, no warning
    EXPECT_EQ(screen->diskRows()[1].button, "Eject");
    EXPECT_EQ(h.walks, 1);
    EXPECT_EQ(h.harness.settings.number("storage.appsBytes"), 3.0 * GB);
    EXPECT_EQ(h.harness.settings.number("storage.systemBytes"), 12.0 * GB);
    EXPECT_EQ(h.harness.settings.number("storage.appsAt"), h.harness.clock.now());
    ASSERT_TRUE(screen->breakdown());
    EXPECT_EQ(screen->breakdown()->apps, 3 * GB);
    // The parts add up to the disk: the system's files, the reserved blocks, apps, files and free.
    std::uint64_t sum = 0;
    for (const auto& category : screen->shownCategories())
        sum += category.bytes;
    EXPECT_EQ(sum, 270 * GB);

    // A fresh cache is used as it is; a day and a second later it is measured again.
    screen = std::make_unique<StorageScreen>(*h.model);
    h.settle();
    EXPECT_EQ(h.walks, 1);
    EXPECT_EQ(screen->breakdown()->apps, 3 * GB);
    // One second past the day, since a cache of exactly 86'400 seconds still counts as fresh.
    h.harness.clock.advance(86'401);
    screen = std::make_unique<StorageScreen>(*h.model);
    h.settle();
    EXPECT_EQ(h.walks, 2);
}

TEST(StorageScreen, ABadCachedSizeIsMeasuredAgain)
{
    StorageScreenHarness h;
    // The time is now and the system's size is valid, so the negative size alone must cause the
    // walk. The values are set before the screen exists because it looks at them while loading.
    h.harness.settings.set("storage.appsBytes", json::Value(-3.0));
    h.harness.settings.set("storage.systemBytes", json::Value(1.0));
    h.harness.settings.set("storage.appsAt", json::Value(h.harness.clock.now()));
    StorageScreen screen(*h.model);
    h.settle();
    EXPECT_EQ(h.walks, 1);
    EXPECT_EQ(h.harness.settings.number("storage.appsBytes"), 3.0 * GB);
}

TEST(StorageScreen, OnlyOneMeasurementRunsAtATime)
{
    StorageScreenHarness h;
    h.deferWalks = true; // read when a walk is handed over
    StorageScreen first(*h.model);
    h.settle();
    auto second = std::make_unique<StorageScreen>(*h.model);
    h.settle();
    // The second screen found a measurement already under way and handed over no work of its own.
    // Asserted, because front() below needs an element.
    ASSERT_EQ(h.deferred.size(), 1u);
    EXPECT_EQ(first.breakdown()->apps, std::nullopt);
    EXPECT_EQ(first.shownCategories()[1].text, "measuring\u2026");
    second.reset(); // a screen that went away while waiting is simply not told
    // Runs the held walk by hand. Its result reaches the first screen once settle() has emptied
    // the queue, and is stored although the other waiting screen is gone.
    h.deferred.front()();
    h.settle();
    EXPECT_EQ(h.walks, 1);
    EXPECT_EQ(first.breakdown()->apps, 3 * GB);
    EXPECT_EQ(h.harness.settings.number("storage.appsBytes"), 3.0 * GB);
    // The measurement is shared between screens, so one left running would keep the next screen
    // from starting its own.
    EXPECT_FALSE(InstalledSizeMeasurement::shared().isRunning());
}

TEST(StorageScreen, EjectsAFreeDiskAtOnce)
{
    StorageScreenHarness h;
    StorageScreen screen(*h.model);
    h.settle();
    // Nobody holds the stick, so the request and the toast come within this call, with no question
    // and no delay. The shorter list of volumes needs the queue to run first.
    screen.pressEject("/media/ada/Stick");
    EXPECT_TRUE(h.harness.dialogs.shown.empty());
    EXPECT_TRUE(h.harness.scheduled.empty());
    EXPECT_EQ(h.disks.ejectRequests(), std::vector<std::string>{"/media/ada/Stick"});
    EXPECT_EQ(h.model->toast(), "Stick is safe to unplug.");
    h.settle();
    ASSERT_EQ(screen.volumes().size(), 1u);
    EXPECT_EQ(screen.volumes()[0].mountPoint, "/");
    // The startup disk never offers an eject, even with a process holding it.
    screen.pressEject("/");
    EXPECT_EQ(h.disks.ejectRequests().size(), 1u);
}

TEST(StorageScreen, QuitsTheHoldersAfterAskingThenEjects)
{
    struct Case {
        std::vector<std::string> holders;
        std::string answer; // "quit", "cancel"
        std::string eject;  // the fake's answer
        std::string toast;
    };
    // One, two and three holders bring out the three wordings of the button. In the cancelled case
    // the disk would have agreed to the eject, so the missing request there is due to the answer.
    const std::vector<Case> cases = {
        {{"Preview"}, "quit", "ejected", "Stick is safe to unplug."},
        {{"Preview", "GIMP"}, "quit", "refused", "Stick is still in use. Close what's open on it and try again."},
        {{"Preview", "GIMP", "Inkscape"}, "quit", "ejected", "Stick is safe to unplug."},
        {{"Preview"}, "cancel", "ejected", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.holders.size()) + " " + c.answer + " " + c.eject);
        std::vector<AppGroup> apps;
        std::string pids;
        for (std::size_t i = 0; i < c.holders.size(); ++i) {
            apps.push_back(app(c.holders[i], 200 + static_cast<int>(i)));
            pids += (i ? "," : "") + std::to_string(200 + i);
        }
        // Not among the holders, so a signal to process 300 would make the count of sent signals
        // too high.
        apps.push_back(app("Unrelated", 300));
        const std::string json = R"({"volumes": [{"name": "Stick", "mountPoint": "/media/ada/Stick", "total": 64000000000,
            "free": 1, "ejectable": true}], "holders": {"/media/ada/Stick": [)" + pids + R"(]},
            "eject": {"/media/ada/Stick": ")" + c.eject + R"("}})";
        StorageScreenHarness h(json.c_str(), apps);
        StorageScreen screen(*h.model);
        h.settle();
        ASSERT_EQ(screen.holders().at("/media/ada/Stick").size(), c.holders.size());
        EXPECT_EQ(screen.diskRows()[0].warning, storageScreen::holdersWarning(c.holders));
        EXPECT_EQ(screen.diskRows()[0].button, storageScreen::quitAndEjectTitle(c.holders));

        screen.pressEject("/media/ada/Stick");
        ASSERT_EQ(h.harness.dialogs.shown.size(), 1u);
        EXPECT_EQ(h.harness.dialogs.shown[0].title, storageScreen::quitConfirmation(c.holders, "Stick").title);
        EXPECT_EQ(h.harness.dialogs.shown[0].button, "Quit and Eject");
        EXPECT_FALSE(h.harness.dialogs.shown[0].destructive);
        EXPECT_TRUE(h.disks.ejectRequests().empty());
        h.harness.dialogs.answer(c.answer == "quit");
        if (c.answer == "cancel") {
            EXPECT_TRUE(h.signaller.sent.empty());
            EXPECT_TRUE(h.harness.scheduled.empty());
            EXPECT_TRUE(h.disks.ejectRequests().empty());
            EXPECT_EQ(h.model->toast(), std::nullopt);
            continue;
        }
        ASSERT_EQ(h.signaller.sent.size(), c.holders.size());
        for (std::size_t i = 0; i < c.holders.size(); ++i) {
            EXPECT_EQ(h.signaller.sent[i].first, (ProcessKey{200 + static_cast<int>(i), 5}));
            // SIGTERM asks an app to close and can be handled by it, which leaves it a chance to
            // save; SIGKILL would not.
            EXPECT_EQ(h.signaller.sent[i].second, SIGTERM);
        }
        // Two seconds for the apps to close before the eject.
        EXPECT_TRUE(h.disks.ejectRequests().empty());
        ASSERT_EQ(h.harness.scheduled.size(), 1u);
        EXPECT_DOUBLE_EQ(h.harness.scheduled[0].first, 2);
        // The harness keeps the delayed call instead of waiting, so the test runs it by hand and
        // no time passes.
        h.harness.scheduled[0].second();
        EXPECT_EQ(h.disks.ejectRequests().size(), 1u);
        EXPECT_EQ(h.model->toast(), c.toast);
        h.settle();
        EXPECT_EQ(screen.volumes().empty(), c.eject == "ejected");
    }
}

TEST(StorageScreen, TheFlowOutlivesTheScreen)
{
    const std::string json = R"({"volumes": [{"name": "Stick", "mountPoint": "/media/ada/Stick", "total": 1,
        "free": 1, "ejectable": true}], "holders": {"/media/ada/Stick": [200]}})";
    StorageScreenHarness h(json.c_str(), {app("Preview", 200)});
    auto screen = std::make_unique<StorageScreen>(*h.model);
    h.settle();
    screen->pressEject("/media/ada/Stick");
    h.harness.dialogs.answer(true);
    // The screen goes away between the answer and the delayed eject. The waiting call must
    // therefore not reach back into the screen; the toast it leaves is read from the model.
    screen.reset();
    ASSERT_EQ(h.harness.scheduled.size(), 1u);
    h.harness.scheduled[0].second();
    EXPECT_EQ(h.disks.ejectRequests().size(), 1u);
    EXPECT_EQ(h.model->toast(), "Stick is still in use. Close what's open on it and try again.");
}

TEST(StorageScreen, WithoutADiskServiceTheEjectSaysSo)
{
    const std::string json = R"({"volumes": [{"name": "Stick", "mountPoint": "/media/ada/Stick", "total": 1,
        "free": 1, "ejectable": true}]})";
    StorageScreenHarness h(json.c_str(), {}, false);
    StorageScreen screen(*h.model);
    h.settle();
    screen.pressEject("/media/ada/Stick");
    EXPECT_EQ(h.model->toast(), "Stick can't be ejected here: this computer has no disk service running.");
    h.settle();
    EXPECT_EQ(screen.volumes().size(), 1u);
}

// The real signaller: a holder whose process id now belongs to another process (another start time) is not
// signalled; the one that still matches is.
TEST(StorageScreenOnThisMachine, AHolderWhoseStartTimeChangedIsNotSignalled)
{
    testing::Child moved = testing::Child::sleeper();
    testing::Child same = testing::Child::sleeper();
    // Same process id, start time one off, as if the id had been given to a new process. Matching
    // by id alone would end this sleeper.
    AppGroup stale = app("Stale", moved.pid(), moved.key().start + 1);
    AppGroup current = app("Current", same.pid(), same.key().start);
    const std::string json = R"({"volumes": [{"name": "Stick", "mountPoint": "/media/ada/Stick", "total": 1,
        "free": 1, "ejectable": true}], "holders": {"/media/ada/Stick": [)" +
                             std::to_string(moved.pid()) + "," + std::to_string(same.pid()) + "]}}";
    // Declared before the harness, which is given a pointer to it, so it is destroyed after the
    // harness.
    ExactProcessSignaller real;
    StorageScreenHarness h(json.c_str(), {stale, current}, true, &real);
    StorageScreen screen(*h.model);
    h.settle();
    screen.pressEject("/media/ada/Stick");
    h.harness.dialogs.answer(true);
    EXPECT_TRUE(same.ended());
    EXPECT_FALSE(moved.ended());
}

} // namespace
} // namespace quorvel
