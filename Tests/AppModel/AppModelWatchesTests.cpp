/*
 * Checks the two watches that run on delivered updates: one for new processes started from odd
 * places, one for new startup items. Both treat their first check as a baseline that never alerts,
 * so a test must let one pass go by before it adds anything. After that, process candidates are
 * filtered by row, source and place before their signature is read, and the number of cached trust
 * reads shows how far a candidate got. Answers arrive through the harness's main queue, which has
 * to be run before looking at alerts.
 */
#include "ModelHarness.hpp"

#include "Platform/Trust/FixtureSigningFacts.hpp"
#include "QuorvelCore/Signing/TrustReader.hpp"
#include "QuorvelCore/Startup/StartupItemsReader.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ModelHarness;
using testing::updateAt;

// The start time is derived from the pid: 600 gives 600,000,000 and 601 gives 601,000,000. The
// same pid in two passes is therefore the same process, and a new pid is a new one. The arithmetic
// is done in 64 bits, since pid 5000 would already exceed 32.
ProcessSample process(std::int32_t pid, std::int32_t ppid, std::string name, std::optional<std::string> path,
                      ProcessSample::Source source = ProcessSample::Source::libproc)
{
    ProcessSample sample;
    sample.pid = pid;
    sample.ppid = ppid;
    sample.startTime = 1'000'000ull * static_cast<std::uint64_t>(pid);
    sample.name = std::move(name);
    sample.path = std::move(path);
    sample.source = source;
    return sample;
}

AppGroup group(std::string id, AppGroup::Kind kind, std::vector<ProcessSample> processes)
{
    AppGroup made;
    // The id is copied twice and not moved, because the name needs it as well.
    made.id = id;
    made.name = id;
    made.kind = kind;
    made.processes = std::move(processes);
    return made;
}

// A model whose trust reads come from a fixture (every listed file unsigned), with odd places in a temporary
// home and the new-process rule on.
struct WatchHarness {
    WatchHarness() : trust(std::make_shared<FixtureSigningFacts>(std::map<std::string, SigningFacts>{}))
    {
        AppServices services = harness.services();
        services.trust = &trust;
        services.home = harness.folder.path("home");
        // Stored before build(), so the model starts without onboarding.
        harness.settings.set("onboarded", true);
        harness.build(std::move(services));
    }

    // A file in the temporary tree (under /tmp, an odd place for a program).
    std::string program(const std::string& relative)
    {
        return harness.folder.write(relative, "#!/bin/sh\n", true);
    }

    // One complete check: the clock moves by the full interval so the watch is due, the update
    // starts it and the pending work brings back its result. Without the first step a second pass
    // could be skipped as too early.
    void pass(std::vector<AppGroup> groups)
    {
        harness.clock.advance(AppModel::processWatchEvery);
        harness.deliver(updateAt(harness.clock, std::move(groups)));
        harness.main.runPending();
    }

    // Keeps only alerts of the new-process rule, so an alert of some other rule can't upset these
    // tests. The subject of such an alert is the program's path.
    std::vector<std::string> newProcessAlerts() const
    {
        std::vector<std::string> paths;
        for (const AlertEvent& event : harness.model->alerts())
            if (event.rule == AlertRule::ID::unsignedStart)
                paths.push_back(event.subject);
        return paths;
    }

    ModelHarness harness;
    TrustReader trust;
};

TEST(AppModelWatches, ProcessesRunningAtLaunchNeverAlert)
{
    WatchHarness watch;
    std::string tool = watch.program("home/Downloads/tool");
    watch.pass({group("exe:tool", AppGroup::Kind::unknown, {process(500, 1, "tool", tool)})});
    watch.pass({group("exe:tool", AppGroup::Kind::unknown, {process(500, 1, "tool", tool)})});
    EXPECT_TRUE(watch.newProcessAlerts().empty());
    // Zero reads shows that the program was never a candidate, rather than examined and found
    // harmless.
    EXPECT_EQ(watch.trust.cachedCount(), 0u);
}

TEST(AppModelWatches, JudgesNewProcessesFromOddPlacesOnce)
{
    WatchHarness watch;
    std::string tool = watch.program("bin/tool");
    // An empty baseline, so every process in the next pass counts as new.
    watch.pass({});
    watch.pass({group("exe:tool", AppGroup::Kind::unknown, {process(600, 1, "tool", tool)})});
    EXPECT_EQ(watch.newProcessAlerts(), std::vector<std::string>{tool});

    // Started again later with a new start time: its signature was read already, so it is not judged again.
    ProcessSample again = process(601, 1, "tool", tool);
    watch.pass({group("exe:tool", AppGroup::Kind::unknown, {again})});
    // Pid 601 is a new process, but the count stays at 1 because the path is the same. Results are
    // kept by file, not by process.
    EXPECT_EQ(watch.trust.cachedCount(), 1u);
}

// Four processes, each left out for one reason: a macOS row, a sample that came from ps, an
// ordinary directory and a missing path. The first two use the same odd file as a real candidate
// would, so its place cannot be what excludes them.
TEST(AppModelWatches, SkipsSystemRowsPsOnlyProcessesAndOrdinaryPlaces)
{
    WatchHarness watch;
    std::string odd = watch.program("odd/thing");
    watch.pass({});
    watch.pass({
        group("macos", AppGroup::Kind::macOS, {process(700, 1, "thing", odd)}),
        group("exe:ps", AppGroup::Kind::unknown, {process(701, 1, "thing", odd, ProcessSample::Source::ps)}),
        group("exe:usr", AppGroup::Kind::unknown, {process(702, 1, "ls", "/usr/bin/ls")}),
        group("exe:nopath", AppGroup::Kind::app, {process(703, 1, "ghost", std::nullopt)}),
    });
    // The filters act before any signature is read, so skipped processes cost no file access for
    // trust.
    EXPECT_EQ(watch.trust.cachedCount(), 0u);
    EXPECT_TRUE(watch.newProcessAlerts().empty());
}

// The limit bounds the signature reads of a single check, for instance when a build starts many
// programs at once. Six candidates give five reads.
TEST(AppModelWatches, AtMostFiveCandidatesPerCheck)
{
    WatchHarness watch;
    watch.pass({});
    std::vector<ProcessSample> six;
    for (int i = 0; i < 6; ++i)
        six.push_back(process(800 + i, 1, "t" + std::to_string(i), watch.program("six/t" + std::to_string(i))));
    watch.pass({group("exe:six", AppGroup::Kind::unknown, six)});
    EXPECT_EQ(watch.trust.cachedCount(), 5u);
    // The sixth is known now and never judged.
    watch.pass({group("exe:six", AppGroup::Kind::unknown, six)});
    EXPECT_EQ(watch.trust.cachedCount(), 5u);
}

TEST(AppModelWatches, ADeveloperToolParentKeepsItQuiet)
{
    WatchHarness watch;
    std::string built = watch.program("project/target/debug/app");
    watch.pass({});
    watch.pass({group("exe:cargo", AppGroup::Kind::unknown,
                      {process(900, 1, "cargo", "/usr/bin/cargo"), process(901, 900, "app", built)})});
    // The one read is for the built program; cargo itself lies in an ordinary place. The parent is
    // therefore considered after the signature, and it silences the alert instead of preventing
    // the read.
    EXPECT_EQ(watch.trust.cachedCount(), 1u);
    EXPECT_TRUE(watch.newProcessAlerts().empty());
}

// Checks are timed on uptime: the first waits for 60 seconds and the next is due 600 seconds after
// it. At 600 only 540 have passed, so nothing is read; at 660 the new entry is found.
TEST(AppModelWatches, StartupItemsAddedAfterTheFirstCheckAlert)
{
    ModelHarness harness;
    testing::TemporaryFolder tree;
    // Works on a copy, because the test adds an entry later and must leave the shared fixture as
    // it is.
    tree.copyTree(std::string(QUORVEL_FIXTURES_DIR) + "/Startup/machine");
    StartupItemsReader::Environment environment;
    environment.root = tree.path();
    environment.home = tree.path("home/user");
    // Names no existing program, so the services of the machine running the test can't enter the
    // count.
    environment.systemctl = "/nonexistent/systemctl";
    AppServices services = harness.services();
    // The environment is captured by value, since the model calls this function again on later
    // updates. The lookup passed to read() answers every question with nothing.
    services.readStartupItems = [environment] {
        return StartupItemsReader(environment).read([](const std::string&) { return std::nullopt; });
    };
    AppModel& model = harness.build(std::move(services));

    // The machine has been up 30 seconds: the first check waits until uptime 60.
    harness.clock.setUptime(30);
    harness.deliver(updateAt(harness.clock));
    EXPECT_EQ(model.startupCount(), std::nullopt);
    harness.clock.setUptime(60);
    harness.deliver(updateAt(harness.clock));
    harness.main.runPending();
    ASSERT_TRUE(model.startupCount());
    // Taken from the first check instead of written as a number, so the test survives changes to
    // the fixture.
    int first = *model.startupCount();
    EXPECT_GT(first, 0);
    // All items found so far form the baseline, so even a machine full of them starts without an
    // alert.
    EXPECT_TRUE(model.alerts().empty());

    tree.write("home/user/.config/autostart/sneaky.desktop",
               "[Desktop Entry]\nType=Application\nName=Sneaky\nExec=/tmp/sneaky\n");
    harness.clock.setUptime(600);
    harness.deliver(updateAt(harness.clock));
    harness.main.runPending();
    // The file is already on disk, so an unchanged count proves that the interval held the check
    // back.
    EXPECT_EQ(model.startupCount(), first); // not due yet
    harness.clock.setUptime(660);
    harness.deliver(updateAt(harness.clock));
    harness.main.runPending();
    EXPECT_EQ(model.startupCount(), first + 1);
    ASSERT_EQ(model.alerts().size(), 1u);
    EXPECT_EQ(model.alerts().front().rule, AlertRule::ID::startupNew);
    EXPECT_EQ(model.alerts().front().detail, "Sneaky"); // its entry's Name, not the file id "sneaky"
}

} // namespace
} // namespace quorvel
