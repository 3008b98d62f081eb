/*
 * Pins down the words and numbers of the CPU screen by calling the cpuScreen functions directly,
 * with no window or model. Small builders make app groups, a machine and a snapshot, and the
 * header tests pass these on together with a flag that says whether a first reading exists. Most
 * cases sit in pairs just on and just off a limit, so a changed comparison or an early rounding
 * shows up as a wrong sentence. The rest check how cores, shares and recorded seconds are split up
 * and held within their range.
 */
#include "QuorvelApp/Screens/Cpu/CPUScreenContent.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

AppGroup group(std::string id, AppGroup::Kind kind, double share, std::string name = "")
{
    // An empty name falls back to the id, so a case that passes no name finds the id in its
    // sentences. The fixed "Working" is read back later as a row's detail.
    AppGroup made;
    made.id = std::move(id);
    made.name = name.empty() ? made.id : std::move(name);
    made.kind = kind;
    made.cpuShare = share;
    made.doing = "Working";
    return made;
}

MachineInfo machine(int cores, int performance, int efficiency)
{
    // Zero performance and efficiency cores stand for a machine whose cores are all alike.
    MachineInfo info;
    info.coreCount = cores;
    info.performanceCores = performance;
    info.efficiencyCores = efficiency;
    return info;
}

Snapshot snapshot(double total, std::vector<AppGroup> apps)
{
    // Only the total and the groups are set. Tests that need per-core values or a load fill them
    // in afterwards.
    Snapshot made;
    made.system.cpu.total = total;
    made.apps = std::move(apps);
    return made;
}

TEST(CPUScreenContent, StatusTitleAndDetailFollowTheThresholds)
{
    using Kind = AppGroup::Kind;
    // Without efficiency cores the header can't report a background queue, so only the total and
    // the groups decide these cases.
    const MachineInfo plain = machine(8, 0, 0);
    struct Case {
        const char* name;
        double total;
        std::vector<AppGroup> apps;
        std::string status;
        Tone tone;
        std::string title;
        std::string detail;
    };
    // An app is named in the title from 40% of the total: 20 of 50 and 24 of 60 are enough, 19.9
    // and 23.9 are not, although both print rounded up. Below a total of 25 the Mac is quiet
    // whoever leads, and at 60 it is busy. Short tasks are the total less all groups, so 50 - 20
    // gives 30%. They too are judged before rounding: 19.6 would print as 20 but is left out.
    const std::vector<Case> cases = {
        {"quiet wins over a top app", 20, {group("web", Kind::app, 15, "Google Chrome")}, "Quiet", Tone::ok,
         "Your Mac is quiet.", "Chrome is using 15% of your Mac."},
        {"a top app at the threshold", 50, {group("web", Kind::app, 20, "Google Chrome")}, "Normal", Tone::ok,
         "Chrome is doing most of the work.",
         "Chrome is using 20% of your Mac. About 30% is from short tasks that start and finish in seconds."},
        {"just under the threshold", 50, {group("web", Kind::app, 19.9, "Firefox")}, "Normal", Tone::ok,
         "Your Mac is working at an easy pace.",
         "Firefox is using 20% of your Mac. About 30% is from short tasks that start and finish in seconds."},
        {"quiet below 25 although the floor is 10", 24.9, {group("web", Kind::app, 24)}, "Quiet", Tone::ok,
         "Your Mac is quiet.", "web is using 24% of your Mac."},
        {"busy because of an app", 60, {group("build", Kind::unknown, 24, "cc1plus")}, "Busy", Tone::warn,
         "Your Mac is busy, mostly because of cc1plus.",
         "cc1plus is using 24% of your Mac. About 36% is from short tasks that start and finish in seconds."},
        {"busy with nobody behind it", 60, {group("build", Kind::unknown, 23.9)}, "Busy", Tone::warn,
         "Your Mac is busy, with no single app behind it.",
         "build is using 24% of your Mac. About 36% is from short tasks that start and finish in seconds."},
        {"the system's row is never named", 70,
         {group("macos", Kind::macOS, 50, "Linux"), group("idle", Kind::app, 0.5, "Files")}, "Busy", Tone::warn,
         "Your Mac is busy, with no single app behind it.", "No app is using more than a few percent."},
        {"short tasks at 20.4", 30.4, {group("a", Kind::app, 10)}, "Normal", Tone::ok,
         "Your Mac is working at an easy pace.",
         "a is using 10% of your Mac. About 20% is from short tasks that start and finish in seconds."},
        {"short tasks at 19.6 are not mentioned", 29.6, {group("a", Kind::app, 10)}, "Normal", Tone::ok,
         "Your Mac is working at an easy pace.", "a is using 10% of your Mac."},
    };
    for (const Case& c : cases) {
        const PartHeaderContent header = cpuScreen::header(snapshot(c.total, c.apps), plain, true);
        EXPECT_EQ(header.status, c.status) << c.name;
        EXPECT_EQ(header.tone, c.tone) << c.name;
        EXPECT_EQ(header.title, c.title) << c.name;
        EXPECT_EQ(header.detail, c.detail) << c.name;
    }
    // Before the first reading the total is 0, which must not be reported as a quiet Mac.
    const PartHeaderContent first = cpuScreen::header(snapshot(0, {}), plain, false);
    EXPECT_EQ(first, (PartHeaderContent{"Checking", Tone::mute, "Taking a first look at your CPU.",
                                        "This takes a few seconds."}));
}

TEST(CPUScreenContent, NormalBusyWorkIsNamedBeforeShortTasks)
{
    // 60 - 10 leaves 50% for short tasks, enough for their sentence, so this shows that the known
    // work takes its place.
    Snapshot pass = snapshot(60, {group("a", AppGroup::Kind::app, 10)});
    pass.normalBusy.emplace_back("build", "Building a project", "make", std::nullopt, "a", std::nullopt,
                                 std::set<ProcessKey>{}, 0, 0, "");
    EXPECT_EQ(cpuScreen::header(pass, machine(8, 0, 0), true).detail,
              "a is using 10% of your Mac. Building a project, which is normal and stops on its own.");
}

TEST(CPUScreenContent, BackgroundQueueNeedsFullEfficiencyCoresAndALongQueue)
{
    // The load must be over twice the core count, here 2 * 4 = 8. In the per-core lists the first
    // two values belong to the efficiency cores and the last two to the performance cores.
    const MachineInfo hybrid = machine(4, 2, 2);
    struct Case {
        const char* name;
        std::vector<double> cores;
        double load;
        MachineInfo machine;
        bool queued;
    };
    // The first case meets all conditions and each later one breaks a single one. Efficiency cores
    // are judged by their average: 89.8 and 90 make 89.9, just short of 90. Performance cores at
    // exactly 50 no longer count as free.
    const std::vector<Case> cases = {
        {"efficiency full, performance free, load over twice the cores", {95, 90, 10, 20}, 8.1, hybrid, true},
        {"load of exactly twice the cores", {95, 90, 10, 20}, 8, hybrid, false},
        {"efficiency cores at 89.9", {89.8, 90, 10, 20}, 9, hybrid, false},
        {"performance cores at 50", {95, 95, 50, 50}, 9, hybrid, false},
        {"no efficiency cores", {95, 90, 10, 20}, 9, machine(4, 0, 0), false},
        {"per-core count differs from the cores", {95, 90, 10}, 9, hybrid, false},
    };
    for (const Case& c : cases) {
        CPUSample cpu;
        cpu.perCore = c.cores;
        cpu.load1 = c.load;
        EXPECT_EQ(cpuScreen::backgroundQueue(cpu, c.machine), c.queued) << c.name;
    }
    // A total of 40 alone would give the title for an easy pace, so the queue has to win over it.
    Snapshot pass = snapshot(40, {});
    pass.system.cpu.perCore = {95, 90, 10, 20};
    pass.system.cpu.load1 = 9;
    EXPECT_EQ(cpuScreen::header(pass, hybrid, true).title, "Background work is queuing up.");
}

TEST(CPUScreenContent, CoresLineBarsAndCaption)
{
    // The three counts are printed as given: 2 and 8 don't have to add up to 12.
    EXPECT_EQ(cpuScreen::coresLine(machine(12, 2, 8)), "12 cores \u00B7 2 performance, 8 efficiency");
    EXPECT_EQ(cpuScreen::coresLine(machine(8, 0, 0)), "8 cores");

    const MachineInfo hybrid = machine(6, 2, 4);
    // The first four values are the efficiency cores and the last two the performance cores. Each
    // side is then sorted from high to low, so a bar's place says nothing about the core's number.
    const cpuScreen::CoreBars split = cpuScreen::coreBars({10, 40, 30, 20, 70, 50}, hybrid);
    EXPECT_EQ(split.first, (std::vector<double>{70, 50}));
    EXPECT_EQ(split.efficiency, (std::vector<double>{40, 30, 20, 10}));
    EXPECT_EQ(cpuScreen::coresCaption(split, hybrid),
              "Heavy work goes to the two performance cores. Background work runs on the efficiency cores to save "
              "battery.");
    // A per-core count that is not the machine's core count is not split.
    const cpuScreen::CoreBars whole = cpuScreen::coreBars({10, 40, 30}, hybrid);
    EXPECT_EQ(whole.first, (std::vector<double>{40, 30, 10}));
    EXPECT_FALSE(whole.split());
    EXPECT_EQ(cpuScreen::coresCaption(whole, hybrid), "Each bar is one core. macOS spreads work across them.");
    // 50 gives 48, and in the same proportion 2 would give less than 2, so a nearly idle core is
    // held at a height of 8 to stay visible.
    EXPECT_EQ(cpuScreen::coreBarHeight(2), 8);
    EXPECT_EQ(cpuScreen::coreBarHeight(50), 48);
}

TEST(CPUScreenContent, LoadSentenceAndSplitShares)
{
    EXPECT_EQ(cpuScreen::loadSentence(8, 8),
              "Load 8.0: about 8 tasks want a core at once, and this Mac has 8. Nothing is waiting.");
    // Both numbers are rounded from the raw load: 2.45 prints as 2.5, yet the task count is 2 and
    // not the 3 that rounding 2.5 again could give.
    EXPECT_EQ(cpuScreen::loadSentence(2.45, 8),
              "Load 2.5: about 2 tasks want a core at once, and this Mac has 8. Nothing is waiting.");
    // The raw load is compared with the cores. 8.01 prints as 8.0, like the case above, but is
    // already over 8, so tasks are waiting.
    EXPECT_EQ(cpuScreen::loadSentence(8.01, 8),
              "Load 8.0: more tasks want a core than the 8 this Mac has, so some are waiting their turn.");

    using Kind = AppGroup::Kind;
    const Snapshot pass = snapshot(50, {group("a", Kind::app, 20), group("u", Kind::unknown, 5),
                                        group("m", Kind::macOS, 10), group("s", Kind::subsystem, 2)});
    // Apps and unknown groups add up to 20 + 5 = 25, macOS and subsystem to 10 + 2 = 12, and 50 -
    // 25 - 12 leaves 13 for short tasks.
    EXPECT_EQ(cpuScreen::nowShares(pass), (cpuScreen::NowShares{25, 12, 13}));
    // Groups can add up to more than the total. 10 - 12 would be -2, and the share stops at 0.
    EXPECT_EQ(cpuScreen::nowShares(snapshot(10, {group("a", Kind::app, 12)})).shortTasks, 0);
}

TEST(CPUScreenContent, UsingTheMostKeepsTheFirstFourOfAnyKind)
{
    using Kind = AppGroup::Kind;
    // Five groups for four rows: the last is dropped, while the system's group keeps its row. It
    // is passed over only when the top app is chosen, which makes that "a" and not "m".
    const std::vector<AppGroup> apps = {group("m", Kind::macOS, 30), group("a", Kind::app, 9.94),
                                        group("b", Kind::app, 5), group("c", Kind::app, 1), group("d", Kind::app, 0)};
    const auto rows = cpuScreen::usingTheMost(apps);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].group->id, "m");
    EXPECT_EQ(rows[1].value, "9.9%");
    EXPECT_EQ(rows[0].value, "30%");
    EXPECT_EQ(rows[3].detail, "Working");
    EXPECT_EQ(cpuScreen::topApp(apps)->id, "a");
}

TEST(CPUScreenContent, TheTopAppLineIsAShareOfTheRecordedTime)
{
    // Four cores, 15-minute buckets. The older bucket was recorded in full, the newest for two minutes only:
    // an app using the whole machine for those two minutes is at 100, not at 2/15 of it.
    const std::vector<SeriesPoint> seconds = {{900, 1800}, {1800, 480}, {2700, 9000}};
    // A bucket holds its recorded minutes * 60 * cores in CPU seconds. The first has 1800 of 15 *
    // 60 * 4 = 3600, so 50, and the second 480 of 2 * 60 * 4 = 480, so 100. The third has no entry
    // here and falls back to 900 * 4 = 3600, where 9000 would be 250 and is cut to 100.
    const std::vector<RecordedMinutes> recorded = {{900, 15}, {1800, 2}};
    const auto shares = cpuScreen::featuredShares(seconds, recorded, 900, 4);
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_DOUBLE_EQ(shares[0].value, 50);
    EXPECT_DOUBLE_EQ(shares[1].value, 100);
    // More seconds than the bucket can hold is drawn at 100; a bucket without a recorded minute uses its length.
    EXPECT_DOUBLE_EQ(shares[2].value, 100);
    EXPECT_EQ(shares[1].date, 1800);
    // With no group the last part of the key stays empty but its dash remains.
    EXPECT_EQ(cpuScreen::loadKey("day", 7, nullptr), "day-7-");
}

} // namespace
} // namespace quorvel
