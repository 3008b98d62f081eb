/*
 * Checks the arithmetic that turns a fan request into a lease and a speed, and the status record
 * that travels as JSON. The rules are tested as pure functions of numbers: out-of-range requests
 * are clamped, while a fan with an implausible range gets no target. The record is tested in both
 * directions, including what makes encoding or decoding give no result.
 */
#include "QuorvelShared/FanRecords.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvel;

namespace {
// NaN compares false with each number, so whether it passes through an ordinary clamp depends on
// how that clamp is written. The tests feed it in on purpose.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
} // namespace

TEST(FanRules, LeaseIsBoundedAndDefaultsWhenNotFinite)
{
    struct Case {
        // Finite leases are clamped to 1 to 30 seconds, so 0.2 becomes 1 and 45 becomes 30.
        // Infinity is not treated as a very long lease: it gives the default of 10, as NaN does.
        double requested, expected;
    } cases[] = {{notANumber, 10}, {infinity, 10}, {-infinity, 10}, {0.2, 1}, {-5, 1}, {1, 1}, {12.5, 12.5}, {30, 30}, {45, 30}};
    for (const Case& c : cases)
        EXPECT_EQ(FanRules::lease(c.requested), c.expected) << c.requested;
}

TEST(FanRules, RpmIsTheShareOfTheRangeClamped)
{
    EXPECT_EQ(FanRules::rpm(1.5, 1200, 6000), 6000);
    EXPECT_EQ(FanRules::rpm(-1, 1200, 6000), 1200);
    // The share is applied to the span above the minimum: 1200 + 0.5 * (6000 - 1200) = 3600.
    EXPECT_EQ(FanRules::rpm(0.5, 1200, 6000), 3600);
}

TEST(FanRules, TargetClampsForcesMaximumWhenHotAndRefusesInsaneFans)
{
    struct Case {
        const char* name;
        double requested, min, max;
        // An empty hottest means no temperature reading, which does not force the maximum. An
        // empty expected means the request is refused.
        std::optional<double> hottest, expected;
    } cases[] = {
        {"above max", 7000, 1200, 6000, 60.0, 6000.0},
        {"below min", 800, 1200, 6000, 60.0, 1200.0},
        {"inside", 3000, 1200, 6000, 60.0, 3000.0},
        {"hot at exactly 95", 1500, 1200, 6000, 95.0, 6000.0},
        {"just below hot", 1500, 1200, 6000, 94.9, 1500.0},
        {"no temperature", 1500, 1200, 6000, std::nullopt, 1500.0},
        {"min zero", 3000, 0, 6000, 99.0, std::nullopt},
        {"min equals max", 3000, 6000, 6000, 99.0, std::nullopt},
        {"min above max", 3000, 7000, 6000, 99.0, std::nullopt},
        {"max too high", 3000, 1200, 20000, 99.0, std::nullopt},
        {"NaN request when hot", notANumber, 1200, 6000, 99.0, std::nullopt},
    };
    // The refused cases all run at 99 degrees, which shows that heat does not override the checks:
    // a bad range or a NaN request gives no target instead of full speed. The heat limit itself is
    // inclusive, so 95.0 forces 6000 and 94.9 leaves 1500.
    for (const Case& c : cases)
        EXPECT_EQ(FanRules::target(c.requested, c.min, c.max, c.hottest), c.expected) << c.name;
}

TEST(FanStatusWire, CanControlNeedsNoProblemAndOneSaneFanWithAMode)
{
    // Mode 0 is a value that is present, so this fan counts as having a mode.
    FanReading good{0, 2000, 1200, 6000, 0, 2000.0};
    FanReading noMode{1, 2000, 1200, 6000, std::nullopt, std::nullopt};
    FanReading zeroMin{2, 2000, 0, 6000, 1, std::nullopt};
    // The extra parentheses are needed because the macro would otherwise split its argument at the
    // commas inside the braces.
    EXPECT_TRUE((FanStatusWire{{good}, false, std::nullopt, false, std::nullopt}.canControl()));
    EXPECT_FALSE((FanStatusWire{{good}, false, std::nullopt, false, "This Mac has no fans."}.canControl()));
    // Each fan meets one condition only: the first has a sane range but no mode, the second a mode
    // but a minimum of zero. Both must hold for the same fan.
    EXPECT_FALSE((FanStatusWire{{noMode, zeroMin}, false, std::nullopt, false, std::nullopt}.canControl()));
    EXPECT_FALSE(FanStatusWire{}.canControl());
}

TEST(FanStatusWire, AbsentValuesLeaveTheirKeysOutAndNullReadsAsAbsent)
{
    FanReading plain{0, 2150, 1200, 6000, std::nullopt, std::nullopt};
    json::Value encoded = plain.toJson();
    // Four keys means the empty mode and target were left out, not written as null.
    EXPECT_EQ(encoded.size(), 4u);
    for (const char* key : {"index", "rpm", "min", "max"})
        EXPECT_TRUE(encoded.contains(key)) << key;

    auto decoded = FanReading::fromJson(*json::parse(R"({"index":0,"rpm":2150,"min":1200,"max":6000,"mode":null})"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, plain);
    EXPECT_FALSE(FanReading::fromJson(*json::parse(R"({"index":0,"min":1200,"max":6000})")));
    EXPECT_FALSE(FanReading::fromJson(*json::parse(R"({"index":0.5,"rpm":1,"min":1200,"max":6000})")));
    EXPECT_FALSE(FanReading::fromJson(*json::parse(R"({"index":0,"rpm":1,"min":1,"max":6,"mode":"1"})")));
}

TEST(FanStatusWire, RoundTripsAndRefusesNonFiniteNumbers)
{
    FanStatusWire status{{{0, 2150, 1200, 6000, 1, 3600.0}, {1, 1900, 1000, 5000, std::nullopt, std::nullopt}}, true, 1, true, std::nullopt};
    auto text = status.encode();
    ASSERT_TRUE(text);
    EXPECT_EQ(FanStatusWire::decode(*text), status);

    status.fans[0].rpm = notANumber;
    EXPECT_FALSE(status.encode());
    // Putting a finite speed back means the next failure can come only from the infinite target.
    // JSON has no way to write either number.
    status.fans[0].rpm = 2150;
    status.fans[1].target = infinity;
    EXPECT_FALSE(status.encode());

    // A missing leaseActive or one incomplete fan refuses the whole message, while the unknown key
    // "x" further down is ignored.
    EXPECT_FALSE(FanStatusWire::decode(R"({"fans":[],"hasUnlockKey":false})"));
    EXPECT_FALSE(FanStatusWire::decode(R"({"fans":[{"index":0}],"hasUnlockKey":false,"leaseActive":false})"));
    EXPECT_FALSE(FanStatusWire::decode(R"([])"));
    auto withProblem = FanStatusWire::decode(
        R"({"fans":[],"hasUnlockKey":false,"leaseActive":false,"problem":"This Mac has no fans.","x":1})");
    ASSERT_TRUE(withProblem);
    EXPECT_EQ(withProblem->problem, "This Mac has no fans.");
}
