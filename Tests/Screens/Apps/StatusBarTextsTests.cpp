// The status bar's readings before and after data, the memory "x of y", energy with and without the
// machine's power, and the trust and own-cost notes with their help texts.

#include "QuorvelApp/Screens/Apps/StatusBarTexts.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Item = StatusBarTexts::Item;

// Snapshots filled by hand go into the StatusBarTexts functions, and the label and value or the
// note and help text that come back are compared word for word. The three readings take a flag
// saying whether data has arrived, while the two notes depend on the snapshot alone and therefore
// have text from the start.
constexpr std::uint64_t gib = 1ull << 30;

Snapshot withMemory(std::uint64_t used, std::uint64_t total)
{
    Snapshot snapshot;
    snapshot.system.memory.used = used;
    snapshot.system.memory.total = total;
    return snapshot;
}

TEST(StatusBarTexts, BeforeDataTheReadingsAreDashesAndTheNotesAlreadyShow)
{
    const Snapshot start;
    // The flag decides, not the zeros in the snapshot: a true flag with a low reading gives 0%,
    // not a dash.
    EXPECT_EQ(StatusBarTexts::cpu(false, start), (Item{"CPU", "\u2013"}));
    EXPECT_EQ(StatusBarTexts::memory(false, start), (Item{"Memory", "\u2013"}));
    // Before data the label is plain "Energy", although the empty snapshot has no machine power;
    // "apps only" appears once data has arrived.
    EXPECT_EQ(StatusBarTexts::energy(false, start), (Item{"Energy", "\u2013"}));
    const StatusBarTexts::Note trust = StatusBarTexts::trust(start);
    EXPECT_EQ(trust.text, "macOS's own processes show estimates (\u2248)");
    EXPECT_EQ(trust.help, "Without the Full System Metrics helper, Quorvel reads exact numbers only for your own "
                          "apps. You can install it in Settings \u203A Helper.");
    EXPECT_EQ(StatusBarTexts::ownCost(start).text, "Quorvel is using 0.0%");
}

TEST(StatusBarTexts, ReadingsOnceDataArrived)
{
    Snapshot snapshot;
    // Readings round to whole percents, so 9.6 becomes 10 and 0.4 becomes 0, while the own cost
    // keeps one decimal.
    snapshot.system.cpu.total = 9.6;
    EXPECT_EQ(StatusBarTexts::cpu(true, snapshot).value, "10%");
    snapshot.system.cpu.total = 0.4;
    EXPECT_EQ(StatusBarTexts::cpu(true, snapshot).value, "0%");

    struct Case {
        std::uint64_t used;
        std::uint64_t total;
        std::string expected;
    };
    // The used amount keeps its decimal even at 50.0. Half a GiB switches to MB, and then both
    // units have to be written out.
    const Case cases[] = {
        {8 * gib, 16 * gib, "8.0 of 16 GB"},       // only the total loses its ".0"
        {5 * gib, 10 * gib, "5.0 of 10 GB"},
        {50 * gib, 128 * gib, "50.0 of 128 GB"},
        {512ull << 20, 16 * gib, "512 MB of 16 GB"}, // a used amount in its own unit keeps it
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusBarTexts::memory(true, withMemory(c.used, c.total)), (Item{"Memory", c.expected}));
}

TEST(StatusBarTexts, EnergyOfTheMachineElseOfTheApps)
{
    Snapshot snapshot;
    AppGroup a;
    a.watts = 2.5;
    AppGroup b;
    // The list holds copies, so changing a later has no effect until apps is assigned again. The
    // group without a reading is skipped in the sum, which leaves 2.5.
    snapshot.apps = {a, b};
    EXPECT_EQ(StatusBarTexts::energy(true, snapshot), (Item{"Energy, apps only", "2.5 W"}));
    // A measured zero is still a reading and shows as 0.0 W, unlike an absent one.
    a.watts = 0.0;
    snapshot.apps = {a, b};
    EXPECT_EQ(StatusBarTexts::energy(true, snapshot), (Item{"Energy, apps only", "0.0 W"}));
    // No row has a figure (every process on a machine without power readings): no made-up 0 W.
    snapshot.apps = {b};
    EXPECT_EQ(StatusBarTexts::energy(true, snapshot), (Item{"Energy, apps only", "\u2013"}));
    snapshot.apps = {};
    EXPECT_EQ(StatusBarTexts::energy(true, snapshot), (Item{"Energy, apps only", "\u2013"}));
    // The machine's own figure takes precedence and changes the label, even with no apps listed.
    snapshot.system.heat.systemWatts = 14.2;
    EXPECT_EQ(StatusBarTexts::energy(true, snapshot), (Item{"Energy", "14.2 W"}));
}

TEST(StatusBarTexts, CompleteDataInvitesAClickAndTheOwnCostShowsItsMemory)
{
    Snapshot snapshot;
    snapshot.completeness = Completeness::full;
    // The first value is the CPU share, where 1.26 rounds to 1.3, and the second is memory in
    // bytes, 85 MB.
    snapshot.selfCost = {1.26, 85ull << 20};
    EXPECT_EQ(StatusBarTexts::trust(snapshot), (StatusBarTexts::Note{"Click any app to see what it is, in plain English", ""}));
    EXPECT_EQ(StatusBarTexts::ownCost(snapshot).text, "Quorvel is using 1.3%");
    EXPECT_EQ(StatusBarTexts::ownCost(snapshot).help, "Of one CPU core, averaged over the last minute. Memory: 85 MB of its own, not counting the shared "
              "libraries that ps adds in.");
}

} // namespace
} // namespace quorvel
