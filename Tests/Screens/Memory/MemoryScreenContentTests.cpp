/*
 * Checks the texts and the row order of the memory screen and the geometry of its pressure chart.
 * All of it is plain functions on values, without widgets. Sizes are in bytes and shown in binary
 * units, so 1 GB is 2^30 bytes.
 */
#include "QuorvelApp/Screens/Memory/MemoryScreenContent.hpp"
#include "QuorvelApp/Screens/Memory/PressureChartGeometry.hpp"
#include "QuorvelApp/Screens/PartScreens/ChartGeometry.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The processes are default-made, since only their number matters here.
AppGroup group(std::string id, std::uint64_t memory, std::size_t processes = 1, bool approximate = false)
{
    AppGroup made;
    made.id = std::move(id);
    made.memory = memory;
    made.memoryIsApproximate = approximate;
    made.processes.resize(processes);
    return made;
}

TEST(MemoryScreenContent, RowsAreTheSixLargestInAStableOrder)
{
    std::vector<AppGroup> apps = {group("a", 100), group("b", 300), group("c", 300), group("d", 50),
                                  group("e", 200), group("f", 10),  group("g", 5),   group("h", 400)};
    std::vector<std::string> ids;
    // Rows come back as pointers, not copies, so the list they were picked from must outlive them.
    for (const AppGroup* row : memoryScreen::usingTheMost(apps))
        ids.push_back(row->id);
    // By falling memory: 400, 300, 300, 200, 100, 50. The equal "b" and "c" keep that order, and
    // "f" and "g" fall outside the six.
    EXPECT_EQ(ids, (std::vector<std::string>{"h", "b", "c", "e", "a", "d"}));
    EXPECT_TRUE(memoryScreen::usingTheMost({}).empty());
}

TEST(MemoryScreenContent, RowTextsAndInstalledMemory)
{
    EXPECT_EQ(memoryScreen::processCount(1), "1 process");
    EXPECT_EQ(memoryScreen::processCount(0), "0 processes");
    EXPECT_EQ(memoryScreen::processCount(3), "3 processes");
    // 1536 × 2^20 bytes is 1.5 GB; the sign in front comes from the approximate flag alone.
    EXPECT_EQ(memoryScreen::memoryText(group("a", 1536ull << 20, 1, true)), "\u22481.5 GB");
    EXPECT_EQ(memoryScreen::memoryText(group("a", 1536ull << 20)), "1.5 GB");

    // The total as the Overview names it: a machine with 24,682,072 kB (MemTotal) has 23.5 GB, not "24 GB".
    const std::uint64_t memTotal = 24'682'072ull * 1024;
    // 24,682,072 / 1,048,576 is about 23.54, shown with one decimal.
    EXPECT_EQ(memoryScreen::subtitle(memTotal, MemoryPressure::normal, true), "23.5 GB \u00B7 pressure normal");
    EXPECT_EQ(memoryScreen::ofTotal(memTotal), "of 23.5 GB");
    EXPECT_EQ(memoryScreen::subtitle(1ull << 34, MemoryPressure::warning, true), "16 GB \u00B7 pressure getting tight");
    EXPECT_EQ(memoryScreen::subtitle(1ull << 34, MemoryPressure::normal, false), "Reading memory\u2026");
    // The number in use keeps its decimal even when whole, while a whole total drops it, as in "of
    // 16 GB". The false flag below gives a dash in place of a number.
    EXPECT_EQ(memoryScreen::inUseNumber(11ull << 30, true), "11.0");
    EXPECT_EQ(memoryScreen::inUseNumber(11ull << 30, false), "\u2013");
    EXPECT_EQ(memoryScreen::ofTotal(1ull << 34), "of 16 GB");

    EXPECT_EQ(memoryScreen::tightFor({100, 0, 0}), "Never");
    // The second and third values are added, 30 + 5; the first doesn't count.
    EXPECT_EQ(memoryScreen::tightFor({100, 30, 5}), "35 min");
}

TEST(MemoryScreenContent, SegmentsInBarOrder)
{
    MemorySample memory;
    memory.app = 4ull << 30;
    memory.free = 1ull << 30;
    const auto segments = memoryScreen::segments(memory);
    // All five segments are present even though just two amounts were set.
    ASSERT_EQ(segments.size(), 5u);
    EXPECT_EQ(segments.front().name, "App memory");
    EXPECT_EQ(segments.front().size, "4.0 GB");
    EXPECT_EQ(segments.back().name, "Free");
    EXPECT_EQ(segments.back().caption, "Low is good: memory is in use");
    // Before the first sample every segment shows the empty sample's zero.
    EXPECT_EQ(memoryScreen::segments(MemorySample{})[2].size, "0 KB");
}

TEST(PressureChartGeometry, ScaleColoursAndHalfMark)
{
    // Smaller y is higher: zero use lies at h and the full total at 8. Values outside that range
    // are clamped to its ends, and half the total falls midway between them.
    const double h = chartGeometry::plotHeight(170);
    const double total = double(16ull << 30);
    EXPECT_DOUBLE_EQ(pressureChart::y(total, total, h), 8);
    EXPECT_DOUBLE_EQ(pressureChart::y(total * 2, total, h), 8);
    EXPECT_DOUBLE_EQ(pressureChart::y(-5, total, h), h);
    EXPECT_DOUBLE_EQ(pressureChart::y(total / 2, total, h), h - (h - 8) / 2);
    // No sample yet: the raw value, so any use reaches the top.
    EXPECT_DOUBLE_EQ(pressureChart::y(4096, 1, h), 8);
    // A total of 0 must give the bottom line, not the result of 0 / 0.
    EXPECT_DOUBLE_EQ(pressureChart::y(0, 0, h), h);

    EXPECT_EQ(pressureChart::stretchColour(0), pressureChart::StretchColour::green);
    EXPECT_EQ(pressureChart::stretchColour(1), pressureChart::StretchColour::orange);
    EXPECT_EQ(pressureChart::stretchColour(2), pressureChart::StretchColour::orange);

    EXPECT_EQ(pressureChart::halfMark(total), "8 GB");
    // Half of 25 GB keeps its decimal, whereas half of 16 GB is whole and has none.
    EXPECT_EQ(pressureChart::halfMark(double(25ull << 30)), "12.5 GB");
    EXPECT_EQ(pressureChart::halfMark(0), "0 KB");
}

} // namespace
} // namespace quorvel
