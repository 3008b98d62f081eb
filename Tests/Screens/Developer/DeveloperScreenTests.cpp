// The Developer screen on a model fed by hand: servers from snapshots, idle tracking, stopping with
// confirmation, the port scans it asks for, and the Docker and Homebrew sections from a load.

#include "QuorvelApp/Screens/Developer/DeveloperScreen.hpp"

#include "AppModel/ModelHarness.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Screens/Developer/DevServerRow.hpp"
#include "QuorvelApp/Screens/Developer/DeveloperFactSection.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include <csignal>

namespace quorvel {
namespace {

using testing::ModelHarness;

const std::string home = "/home/ann";

// Stands in for the real signaller, so no test sends a signal to a process. Each attempt is
// recorded before the answer is chosen, so `sent` keeps the exact order of the calls and would
// include a refused one too. A pid listed in `refused` answers EPERM, any other answers 0.
struct RecordingSignaller final : ProcessSignaller {
    int send(const ProcessKey& key, int signal) override
    {
        sent.emplace_back(key, signal);
        return refused.contains(key.pid) ? EPERM : 0;
    }
    // True for any key, even one that was just signalled, so no process in these tests ever
    // appears to exit.
    bool isRunning(const ProcessKey&) override { return true; }
    std::vector<std::pair<ProcessKey, int>> sent;
    std::set<std::int32_t> refused;
};

// Builds a sample whose start time follows from its pid: 100 starts at 7100 and 200 at 7200. The
// stop test relies on this, as its process table must repeat the same pairs to name the same
// processes. The default parent, 900, is not itself one of the delivered processes.
ProcessSample process(std::int32_t pid, std::string name, double cpu, std::int32_t ppid = 900)
{
    ProcessSample sample;
    sample.pid = pid;
    sample.ppid = ppid;
    sample.startTime = 7000 + static_cast<std::uint64_t>(pid);
    sample.name = std::move(name);
    // Reads `sample.name` because the parameter `name` has already been moved from.
    sample.path = "/usr/bin/" + sample.name;
    sample.cpuOfOneCore = cpu;
    // 200 shifted by 20 bits is 200 × 1,048,576 bytes, which the idle headline prints as 200 MB.
    sample.footprint = 200u << 20;
    return sample;
}

// Owns the model and the fakes that a screen works with. `app` is only borrowed from `model`, and
// the functions made by `facts()` keep a pointer to this object, so a Harness has to stay in place
// and outlive its screen. The tests get this by declaring `h` first.
struct Harness {
    ModelHarness model;
    RecordingSignaller signaller;
    std::vector<DevServers::ProcessLink> table;
    int dockerReads = 0;
    AppModel* app = nullptr;

    Harness()
    {
        AppServices services = model.services();
        // Has to be set before `build`, which takes the services over.
        services.signaller = &signaller;
        app = &model.build(std::move(services));
        app->setWindowVisible(true);
    }

    // The functions run when the screen calls them, not when they are made. A test can therefore
    // change `table` after the screen exists, and `dockerReads` counts the actual reads.
    DeveloperFacts facts()
    {
        DeveloperFacts made;
        made.home = home;
        made.docker = [this] {
            ++dockerReads;
            return Docker::Status::running({{"c1", "db", "postgres:16", "running", {5432}}});
        };
        made.homebrew = [](const std::set<std::string>& names) {
            // The 4 comes back as the caption "4 formulae installed". The first flag of redis
            // depends on the names handed in, which hold redis-server once process 300 has been
            // delivered.
            return HomebrewInfo{4, 0, {{"redis", names.contains("redis-server"), true}}};
        };
        made.processes = [this] { return table; };
        return made;
    }

    // One pass at the clock's present: `web` (node, ports 5173 and 3000) and `api` (python3.11, 8000), each
    // with the cpu given.
    void deliver(double webCPU, double apiCPU)
    {
        auto update = testing::updateAt(model.clock);
        AppGroup terminal = testing::row("exe:/usr/bin/kgx", "Console", 1, AppGroup::Kind::unknown);
        // esbuild names pid 100 as its parent, which makes it a child of the web server rather
        // than a server of its own. It listens on no port.
        terminal.processes = {process(100, "node", webCPU), process(101, "esbuild", 0, 100),
                              process(200, "python3.11", apiCPU), process(300, "redis-server", 0)};
        update.snapshot.apps = {terminal};
        // Port 5173 comes before 3000 on purpose, since the row is expected to print them in
        // ascending order. The redis port belongs to a process whose folder is `/`, and no dev
        // server row is expected for it.
        update.snapshot.ports = {{5173, 100, "node", false, home + "/web"},
                                 {3000, 100, "node", false, home + "/web"},
                                 {8000, 200, "python3.11", false, home + "/api"},
                                 {6379, 300, "redis-server", false, std::string("/")}};
        model.deliver(update);
    }
};

// Project names in row order, so comparing the result checks the sorting as well as the contents.
std::vector<std::string> projects(const DeveloperScreen& screen)
{
    std::vector<std::string> names;
    for (DevServerRow* row : screen.rows())
        names.push_back(row->server().project);
    return names;
}

TEST(DeveloperScreen, ListsServersAndAsksForPortsOnlyWhileItExists)
{
    Harness h;
    h.deliver(0, 0);
    {
        // The inner block ends the screen's life before the last two checks, which expect the
        // sampler to drop the port and network requests once the screen is destroyed.
        DeveloperScreen screen(*h.app, h.facts());
        EXPECT_FALSE(screen.loaded());
        h.model.main.runPending(); // the load's result reaches the main thread
        EXPECT_TRUE(h.model.sampler->portsWanted);
        EXPECT_TRUE(h.model.sampler->networkDetail) << "a server sending data is at work";
        // api comes first although web was delivered first. Other tests depend on this order when
        // they use row 0 for api and row 1 for web.
        EXPECT_EQ(projects(screen), (std::vector<std::string>{"api", "web"}));
        EXPECT_EQ(screen.rows()[1]->portText(), "3000 \u00B7 5173");
        EXPECT_EQ(screen.rows()[1]->statusText(), "Idle");
        EXPECT_FALSE(screen.emptyNote()->isVisibleTo(&screen));
        EXPECT_EQ(screen.headline()->text(), "2 dev servers are running.");
        // Both rows say "Idle", but no idle time has been measured yet, so there is nothing to
        // offer for stopping.
        EXPECT_TRUE(screen.stopIdleButton()->isHidden());

        // The load ran once: the sections show what it read.
        EXPECT_TRUE(screen.loaded());
        EXPECT_EQ(h.dockerReads, 1);
        EXPECT_EQ(screen.dockerSection()->shown().rows.size(), 1u);
        EXPECT_EQ(screen.brewSection()->shown().rows.at(0).status.text, "Running");
        ASSERT_NE(screen.brewSection()->header()->captionLabel(), nullptr);
        EXPECT_EQ(screen.brewSection()->header()->captionLabel()->text(), "4 formulae installed");

        screen.openPortsButton()->click();
        EXPECT_EQ(h.app->screen(), Screen::network);
    }
    EXPECT_FALSE(h.model.sampler->portsWanted);
    EXPECT_FALSE(h.model.sampler->networkDetail);
}

// `dockerReads` tells a new read from a repeated display: 1 after opening, still 1 after hiding, 2
// after showing again. Pending work is run after each change, so a read that was merely queued
// would be noticed too.
TEST(DeveloperScreen, ReadsContainersAndServicesAgainEachTimeTheWindowShows)
{
    Harness h;
    DeveloperScreen screen(*h.app, h.facts());
    h.model.main.runPending();
    EXPECT_EQ(h.dockerReads, 1);
    h.app->setWindowVisible(false);
    h.model.main.runPending();
    EXPECT_EQ(h.dockerReads, 1) << "nothing is read while the window is hidden";
    h.app->setWindowVisible(true);
    h.model.main.runPending();
    EXPECT_EQ(h.dockerReads, 2);
    EXPECT_EQ(screen.dockerSection()->shown().rows.size(), 1u);
}

TEST(DeveloperScreen, IdleTimeStartsWithTheNextSnapshotAndWorkResetsIt)
{
    Harness h;
    h.deliver(0, 0);
    DeveloperScreen screen(*h.app, h.facts());
    // The snapshot on screen at opening is not tracked: five minutes later nothing is idle yet.
    h.model.clock.advance(300);
    screen.refresh();
    EXPECT_TRUE(screen.idle().empty());

    // The clock stands at 300 s here. api's idle time counts from this pass, not from the one
    // delivered before the screen opened.
    h.deliver(30, 0); // first tracked pass: web works, api is first seen
    h.model.clock.advance(4 * 60);
    h.deliver(30, 0); // web works again
    EXPECT_EQ(screen.rows()[0]->statusText(), "Idle for at least 4 min");
    EXPECT_EQ(screen.rows()[1]->statusText(), "Working");
    // api has been idle for 240 s at this point, which is not yet enough to be listed.
    EXPECT_TRUE(screen.idle().empty());
    h.model.clock.advance(60);
    // Now at 600 s. api was first seen at 300, so it reaches five minutes and is listed. web last
    // worked at 540, so it shows one minute.
    h.deliver(0, 0);
    EXPECT_EQ(screen.rows()[1]->statusText(), "Idle for at least 1 min");
    ASSERT_EQ(screen.idle().size(), 1u);
    EXPECT_EQ(screen.idle()[0].project, "api");
    // api has a single process of 200 MB. web's memory is not counted, as web is not idle long
    // enough.
    EXPECT_EQ(screen.headline()->text(), "1 dev server is idle. Stopping it frees 200 MB.");
    EXPECT_EQ(screen.stopIdleButton()->text(), "Stop Idle Server");
    EXPECT_FALSE(screen.stopIdleButton()->isHidden());
}

TEST(DeveloperScreen, StopsAfterConfirmingByPidAndStartOverAFreshTable)
{
    Harness h;
    h.deliver(0, 0);
    DeveloperScreen screen(*h.app, h.facts());
    ASSERT_EQ(projects(screen), (std::vector<std::string>{"api", "web"}));
    // Each entry is pid, parent and start time. 102 appears only in this table and not in the
    // snapshot, so signalling it shows that the children are found from the table read at the time
    // of stopping.
    h.table = {{100, 900, 7100}, {101, 100, 7101}, {102, 101, 7102}, {200, 900, 7200}};

    // Cancel leaves everything alone.
    screen.rows()[1]->stopButton()->click();
    ASSERT_EQ(h.model.dialogs.shown.size(), 1u);
    EXPECT_EQ(h.model.dialogs.shown[0].title, "Stop the dev server in web?");
    h.model.dialogs.answer(false);
    EXPECT_TRUE(h.signaller.sent.empty());

    screen.rows()[1]->stopButton()->click();
    h.model.dialogs.answer(true);
    using Sent = std::vector<std::pair<ProcessKey, int>>;
    // Children go before their parents: 102, then 101, then 100. Pid 200 is in the table but does
    // not descend from 100, so it gets nothing.
    EXPECT_EQ(h.signaller.sent, (Sent{{{102, 7102}, SIGTERM}, {{101, 7101}, SIGTERM}, {{100, 7100}, SIGTERM}}));
    EXPECT_EQ(h.app->toast(), "Stopped");

    // The api server's pid now names a later process: it is left alone and the toast says so.
    h.signaller.sent.clear();
    // The snapshot knows api as pid 200 started at 7200, and the table now says 9999. web still
    // matches at 7100 and has no children left, so one signal is expected.
    h.table = {{100, 900, 7100}, {200, 900, 9999}};
    screen.stop(screen.servers());
    EXPECT_EQ(h.model.dialogs.shown.back().title, "Stop 2 dev servers?");
    EXPECT_EQ(h.model.dialogs.shown.back().button, "Stop Servers");
    h.model.dialogs.answer(true);
    EXPECT_EQ(h.signaller.sent, (Sent{{{100, 7100}, SIGTERM}}));
    EXPECT_EQ(h.app->toast(), "Some didn't stop. Stop them from their terminal.");
}

TEST(DeveloperScreen, WithoutServersItSaysWhetherItIsStillLooking)
{
    Harness h;
    // Replaces just the two loaders. No snapshot is delivered in this test, which is why the
    // headline still says it is looking after the load has finished.
    DeveloperFacts facts = h.facts();
    facts.docker = [] { return Docker::Status::notRunning(); };
    facts.homebrew = [](const std::set<std::string>&) { return std::optional<HomebrewInfo>(); };
    DeveloperScreen screen(*h.app, facts);
    // Checked before the pending work runs, while the load has no result to show yet.
    EXPECT_EQ(screen.dockerSection()->shown().message, "Looking for Docker\u2026");
    h.model.main.runPending();
    EXPECT_TRUE(screen.rows().empty());
    EXPECT_TRUE(screen.emptyNote()->isVisibleTo(&screen));
    EXPECT_EQ(screen.headline()->text(), "Looking for dev servers.");
    EXPECT_EQ(screen.dockerSection()->shown().message, "Docker isn't running.");
    EXPECT_EQ(screen.brewSection()->shown().message, "Homebrew isn't installed.");
    // With no Homebrew result there is no count to show, so the header has no caption label at all
    // rather than an empty one.
    EXPECT_EQ(screen.brewSection()->header()->captionLabel(), nullptr);
}

} // namespace
} // namespace quorvel
