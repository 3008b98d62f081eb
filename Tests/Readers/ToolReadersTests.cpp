#include "QuorvelCore/Readers/NettopReader.hpp"
#include "QuorvelCore/Readers/PSFallback.hpp"

#include "Readers/TestFlags.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TestFlags;

TEST(PSFallback, ParsesColumnsWithDecimalCommaAndSkipsBadLines)
{
    // Memory arrives in KiB and is stored in bytes: 2048 becomes 2,097,152. The line for 88 lacks
    // a column, `abc` is no pid and `x` is no number, so those three are dropped without losing
    // the rest.
    auto rows = PSFallback::parse("   123   4,5    2048\n"
                                  "  77 0.0 16\n"
                                  "  88 1.5\n"
                                  "abc 1.0 10\n"
                                  "  99 x 10\n"
                                  "  77 2.0 32\n"
                                  "  5 1.0 99999999999999999\n");
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.at(123), (PSFallback::Row{4.5, 2'097'152}));
    EXPECT_EQ(rows.at(77), (PSFallback::Row{2.0, 32 * 1024})); // a later line replaces an earlier one
    EXPECT_EQ(rows.at(5).rss, UINT64_MAX);                     // saturated, not wrapped
}

TEST(PSFallback, RowsComeFromTheToolAndAgeOut)
{
    FakeClock clock;
    // The tool prints its argument as a single row. The numbers after it are the time limit for a
    // run and the age at which rows expire, both in seconds.
    PSFallback ps({"/bin/echo", {"  42  12,5  1024"}, 5.0, 45.0}, clock);
    EXPECT_TRUE(ps.rows().empty());
    ps.refresh();
    ps.wait();
    EXPECT_EQ(ps.rows().at(42), (PSFallback::Row{12.5, 1024 * 1024}));
    // Exactly 45 seconds is still current; the rows go one second later.
    clock.advance(45);
    EXPECT_EQ(ps.rows().size(), 1u);
    // A source that stopped answering must not keep old figures looking current.
    clock.advance(1);
    EXPECT_TRUE(ps.rows().empty());
}

TEST(PSFallback, AStuckRunIsStoppedAndLeavesTheRows)
{
    FakeClock clock;
    PSFallback ps({"/bin/sleep", {"30"}, 0.3, 45.0}, clock);
    ps.refresh();
    EXPECT_TRUE(ps.isRunning());
    ps.refresh(); // does nothing while one runs
    ps.wait();
    EXPECT_FALSE(ps.rowsAt());
    EXPECT_TRUE(ps.rows().empty());
}

TEST(NettopReader, ParsesNameDotPidLinesSummingPerPid)
{
    // The pid follows the last dot, so names may hold dots and spaces. The header, a line without
    // a dot, a missing column and an empty figure yield no entry.
    auto table = NettopReader::parse(",bytes_in,bytes_out,\n"
                                     "Safari.812,1000,200,\n"
                                     "Safari.812,50,5,\n"
                                     "Google Chrome H.9001,7,8,\n"
                                     "nodot,1,2,\n"
                                     "short.5,1\n"
                                     "bad.6,,3,\n"
                                     "dotted.name.77,10,20\n");
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.at(812), (NettopReader::Bytes{1050, 205}));
    EXPECT_EQ(table.at(9001), (NettopReader::Bytes{7, 8}));
    EXPECT_EQ(table.at(77), (NettopReader::Bytes{10, 20}));
}

TEST(NettopReader, RatesBetweenTwoUsableRuns)
{
    TestFlags flags;
    FakeClock clock;
    NettopReader reader(flags.flags, {}, clock);
    reader.apply({{812, {1000, 200}}, {900, {50, 50}}});
    EXPECT_TRUE(reader.rates().empty()); // the first run only sets the baseline
    clock.advance(5);
    // 812 received 5000 bytes in 5 seconds, hence 1000 per second. 900 has a lower received count
    // than before, so it gets no rate even though its sent count rose. 901 has no earlier figure
    // to compare with.
    reader.apply({{812, {6000, 200}}, {900, {10, 60}}, {901, {5, 5}}});
    auto rates = reader.rates();
    EXPECT_EQ(rates.size(), 1u);
    EXPECT_EQ(rates.at(812), (NettopReader::Rate{1000, 0}));
    clock.advance(5);
    // 812 is unchanged and adds nothing; 900 dropped last time and counts from that new baseline.
    reader.apply({{812, {6000, 200}}, {900, {20, 60}}});
    // (20 - 10) / 5 = 2.
    EXPECT_EQ(reader.rates(), (NettopReader::Rates{{900, {2, 0}}}));
    clock.advance(5);
    reader.apply({{900, {70, 60}}});
    EXPECT_EQ(reader.rates().at(900), (NettopReader::Rate{10, 0}));
}

TEST(NettopReader, AFailedRunTurnsTheSwitchOffAndClearsRates)
{
    for (const char* tool : {"/bin/false", "/bin/true"}) { // failure status; nothing readable
        TestFlags flags;
        FakeClock clock;
        NettopReader reader(flags.flags, {tool, {}, 5.0}, clock);
        // Two runs one second apart give a rate, so the clearing checked below has something to
        // clear.
        reader.apply({{812, {0, 0}}});
        clock.advance(1);
        reader.apply({{812, {100, 0}}});
        ASSERT_FALSE(reader.rates().empty());
        reader.refresh();
        reader.wait();
        EXPECT_FALSE(flags.flags.isOn(FeatureFlag::nettop)) << tool;
        EXPECT_TRUE(reader.rates().empty()) << tool;
        ASSERT_EQ(flags.log.size(), 1u);
        EXPECT_EQ(flags.log[0],
                  "Quorvel: turned off nettop for this session (nettop printed nothing readable)");
        reader.refresh(); // off: does nothing
        EXPECT_FALSE(reader.isRunning());
    }
}

TEST(NettopReader, LaunchFailureIsRetriedWithTheSwitchStillOn)
{
    TestFlags flags;
    FakeClock clock;
    // The program can't be started, which says nothing about its output, so this must not switch
    // the feature off as a bad run does.
    NettopReader reader(flags.flags, {"/nonexistent/quorvel-nettop", {}, 5.0}, clock);
    reader.refresh();
    reader.wait();
    EXPECT_TRUE(flags.flags.isOn(FeatureFlag::nettop));
}

} // namespace
} // namespace quorvel
