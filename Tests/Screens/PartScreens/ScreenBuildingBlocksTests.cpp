/*
 * Checks two independent building blocks against tables of cases. The first is the set of time
 * ranges with their raw names, texts, spans and buckets; the second divides a bar's width among
 * stacked segments. The tests share no state.
 */
#include "QuorvelApp/Screens/PartScreens/PartRange.hpp"
#include "QuorvelApp/Screens/PartScreens/StackBarLayout.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quorvel {
namespace {

TEST(PartRange, RawValuesAreExactCaseNames)
{
    // Matching is exact: a capital, an added letter or a trailing space yields nullopt, not the
    // nearest case.
    EXPECT_EQ(fromRaw<PartRange>("week"), PartRange::week);
    for (const char* refused : {"Week", "", "weeks", "hour "})
        EXPECT_EQ(fromRaw<PartRange>(refused), std::nullopt) << refused;
    EXPECT_EQ(allCases<PartRange>(), (std::array{PartRange::hour, PartRange::day, PartRange::week, PartRange::month}));
}

TEST(PartRange, EachCaseCarriesItsWordsSpanAndBucket)
{
    struct Case {
        PartRange range;
        const char* title;
        const char* heading;
        double span;
        double bucket;
    };
    // Each span is a whole number of buckets: 60, 96, 84 and 120 of them, from the hour to the
    // month.
    for (const Case& c : {Case{PartRange::hour, "1 Hour", "Last hour", 3600, 60},
                          Case{PartRange::day, "24 Hours", "Last 24 hours", 86400, 900},
                          Case{PartRange::week, "7 Days", "Last 7 days", 604800, 7200},
                          Case{PartRange::month, "30 Days", "Last 30 days", 2592000, 21600}}) {
        EXPECT_EQ(partRange::title(c.range), c.title);
        EXPECT_EQ(partRange::heading(c.range), c.heading);
        // The phrase is the heading with a small first letter; heading + 1 skips the "L", so "Last
        // hour" becomes "last hour".
        EXPECT_EQ(partRange::phrase(c.range), std::string("l") + (c.heading + 1));
        EXPECT_EQ(partRange::span(c.range), c.span);
        EXPECT_EQ(partRange::bucket(c.range), c.bucket);
    }
}

TEST(StackBarLayout, WidthsFollowTheValues)
{
    using stackBar::Span;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> values;
        double width;
        std::vector<Span> spans;
    };
    // Neighbours are 2 points apart and the values share what is left. On 202 points, 30 and 70
    // share 200, giving widths 60 and 140, with the second starting at 60 + 2 = 62. Segments
    // without width keep their gaps.
    const std::vector<Case> cases = {
        {"30 and 70 on 202 points", {30, 70}, 202, {{0, 60}, {62, 140}}},
        {"all zero: nothing visible", {0, 0, 0}, 100, {{0, 0}, {2, 0}, {4, 0}}},
        {"a negative value gets no width (it still counts in the sum)", {-5, 55, 50}, 104, {{0, 0}, {2, 55}, {59, 50}}},
        {"an unreadable value counts as nothing", {nan, 10}, 52, {{0, 0}, {2, 50}}},
        {"one segment fills the bar", {3}, 80, {{0, 80}}},
        {"no segments", {}, 80, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stackBar::layout(c.values, c.width), c.spans) << c.name;
}

} // namespace
} // namespace quorvel
