/*
 * Tests how a fan speed is decided. A FanCurve maps a temperature to a share between 0 and 1 and
 * repairs or replaces unsuitable points; FanPolicy uses the curve, or releases the fans when the
 * reading is missing, too hot or taken on battery; XcodeBuild tells whether a build is running,
 * which can raise the share. The expected values depend on the standard curve and the limits of
 * these classes, so a change there has to be carried over here.
 */
#include "QuorvelCore/Fans/FanCurve.hpp"
#include "QuorvelCore/Fans/FanPolicy.hpp"
#include "QuorvelCore/Fans/XcodeBuild.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;
using Points = std::vector<FanCurve::Point>;

TEST(FanCurve, NormalizeSortsClampsSpreadsAndFallsBackToStandard)
{
    const Points standard = FanCurve::standard().points();
    // Only lists of four finite points are kept. In the unsorted case 20 and 100 degrees are
    // clamped to 30 and 95, and the share 1.2 to 1. Points that would have to be spread beyond 95
    // give the standard curve. A share lower than the one before it is raised to it, so 0.5, 0.2,
    // 0.1 becomes 0.5, 0.5, 0.5.
    struct Case {
        const char* name;
        Points in, out;
    } cases[] = {
        {"three points", {{50, 0}, {60, 0.5}, {70, 1}}, standard},
        {"five points", {{40, 0}, {50, 0}, {60, 0.5}, {70, 1}, {80, 1}}, standard},
        {"a NaN", {{40, 0}, {50, std::nan("")}, {60, 0.5}, {70, 1}}, standard},
        {"unsorted and out of range", {{60, 0.5}, {20, 0.1}, {100, 1.2}, {40, 0.2}},
         {{30, 0.1}, {40, 0.2}, {60, 0.5}, {95, 1}}},
        {"pushed past 95", {{90, 0}, {91, 0.2}, {92, 0.5}, {93, 1}}, standard},
        {"falling shares", {{50, 0.5}, {60, 0.2}, {70, 0.1}, {80, 0.9}}, {{50, 0.5}, {60, 0.5}, {70, 0.5}, {80, 0.9}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FanCurve::normalize(c.in), c.out) << c.name;
}

TEST(FanCurve, ShareInterpolatesBetweenPoints)
{
    FanCurve curve = FanCurve::standard();
    // The standard points are (50, 0), (65, 0.15), (78, 0.55) and (90, 1). 57.5 lies halfway
    // between the first two, which gives 0.075, and 84 halfway between the last two, which gives
    // (0.55 + 1) / 2 = 0.775. Outside the points the end shares hold.
    struct Case {
        double celsius, share;
    } cases[] = {{40, 0}, {57.5, 0.075}, {71.5, 0.35}, {84, 0.775}, {90, 1}, {100, 1}};
    for (const Case& c : cases)
        EXPECT_NEAR(curve.share(c.celsius), c.share, 1e-12) << c.celsius;
    EXPECT_EQ(curve.share(std::nan("")), 0);
}

TEST(FanCurve, MovingKeepsThePointBetweenItsNeighbours)
{
    FanCurve curve = FanCurve::standard();
    // The neighbour at 50 keeps a distance of 3 degrees, so a move to 40 stops at 53.
    EXPECT_EQ(curve.moving(1, 40, 0.5).points(), (Points{{50, 0}, {53, 0.5}, {78, 0.55}, {90, 1}}));
    EXPECT_EQ(curve.moving(3, 120, 2).points().back(), (FanCurve::Point{95, 1}));
    // Stops at 65 - 3 = 62.
    EXPECT_EQ(curve.moving(0, 62.5, 0).points().front(), (FanCurve::Point{62, 0}));
    // Temperatures are rounded to whole degrees, 70.5 to 71. Shares do not stop at a neighbour:
    // lowering this point to 0.1 pulls the point before it down from 0.15.
    EXPECT_EQ(curve.moving(2, 70.5, 0.1).points(), (Points{{50, 0}, {65, 0.1}, {71, 0.1}, {90, 1}}));
    // An index outside the four points, or a NaN, leaves the curve as it was.
    EXPECT_EQ(curve.moving(4, 60, 0.5), curve);
    EXPECT_EQ(curve.moving(-1, 60, 0.5), curve);
    EXPECT_EQ(curve.moving(1, std::nan(""), 0.5), curve);
}

TEST(FanCurve, JsonRoundTripAndBadListsBecomeStandard)
{
    FanCurve custom({{40, 0.1}, {55, 0.2}, {70, 0.6}, {85, 1}});
    EXPECT_EQ(FanCurve::fromJson(*json::parse(*custom.encode())), custom);
    EXPECT_EQ(FanCurve::fromJson(*json::parse(R"({"points":[{"celsius":40}]})")), FanCurve::standard());
    EXPECT_EQ(FanCurve::fromJson(*json::parse(R"({})")), FanCurve::standard());
    // A value that is not an object gives no curve, whereas an object with unusable points gives
    // the standard one.
    EXPECT_FALSE(FanCurve::fromJson(json::Value::array()));
}

TEST(FanPolicy, DecideAppliesTheRulesInOrder)
{
    using D = FanPolicy::Decision;
    using R = FanPolicy::Reason;
    FanPolicy policy;
    // A missing reading, NaN, zero, a negative value and 130 all count as no temperature, while
    // 129.9 is still taken as real and hot.
    for (std::optional<double> bad : {std::optional<double>(), std::optional<double>(0), std::optional<double>(-3),
                                      std::optional<double>(130), std::optional<double>(std::nan(""))})
        EXPECT_EQ(policy.decide(bad, false, false, false), D::release(R::noTemperature));
    EXPECT_EQ(policy.decide(129.9, false, false, false), D::release(R::hot));
    EXPECT_EQ(policy.decide(85, false, false, false), D::release(R::hot));
    EXPECT_EQ(policy.decide(84.9, false, false, false).kind, D::Kind::hold);
    // With the last argument true the fans are released from 80 degrees instead of 85, so 80
    // releases and 79.9 holds.
    EXPECT_EQ(policy.decide(80, false, false, true), D::release(R::hot));
    EXPECT_EQ(policy.decide(79.9, false, false, true).kind, D::Kind::hold);
    // Heat is checked before the battery, so it gives the reason when both apply.
    EXPECT_EQ(policy.decide(90, true, false, false), D::release(R::hot));
    EXPECT_EQ(policy.decide(60, true, false, false), D::release(R::onBattery));

    // Building: a curve of one flat share per case.
    auto flat = [](double share) {
        FanPolicy p;
        p.curve = FanCurve({{40, share}, {50, share}, {60, share}, {70, share}});
        return p;
    };
    // A build raises the share to at least 0.7. The reason is xcodeBuild just when that floor
    // lifts the curve's value; at exactly 0.7 it remains curve.
    EXPECT_EQ(flat(0.3).decide(60, false, true, false), D::hold(0.7, R::xcodeBuild));
    EXPECT_EQ(flat(0.8).decide(60, false, true, false), D::hold(0.8, R::curve));
    EXPECT_EQ(flat(0.7).decide(60, false, true, false), D::hold(0.7, R::curve));
    FanPolicy off = flat(0.3);
    off.coolWhileXcodeBuilds = false;
    EXPECT_EQ(off.decide(60, false, true, false), D::hold(0.3, R::curve));
    EXPECT_EQ(FanPolicy::fromRaw("xcodeBuild"), R::xcodeBuild);
    EXPECT_EQ(FanPolicy::rawValue(R::noTemperature), "noTemperature");
    EXPECT_FALSE(FanPolicy::fromRaw("cold"));
}

TEST(XcodeBuild, BuildToolsTogetherUsingACoreCount)
{
    auto process = [](const char* name, double cpu) {
        ProcessSample p;
        p.name = name;
        p.cpuOfOneCore = cpu;
        return p;
    };
    auto group = [](std::optional<std::string> bundle, std::vector<ProcessSample> processes) {
        AppGroup g;
        g.bundleID = std::move(bundle);
        g.processes = std::move(processes);
        return g;
    };
    const std::string xcode = "com.apple.dt.Xcode";
    // Shares are percentages of one core and 100 is needed: 60 + 50 = 110 is a build, 60 + 39 = 99
    // is not.
    EXPECT_TRUE(XcodeBuild::isBuilding({group(xcode, {process("swift-frontend", 60), process("clang", 50)})}));
    EXPECT_FALSE(XcodeBuild::isBuilding({group(xcode, {process("swift-frontend", 60), process("clang", 39)})}));
    // Outside Xcode the compiler counts because xcodebuild runs in the same group, 5 + 97 = 102.
    // Without it even 150 is no build.
    EXPECT_TRUE(XcodeBuild::isBuilding({group({}, {process("xcodebuild", 5), process("swift-frontend", 97)})}));
    EXPECT_FALSE(XcodeBuild::isBuilding({group({}, {process("swift-frontend", 150)})}));
    // Neither group reaches a core by itself; the sum across groups, 110, does.
    EXPECT_TRUE(XcodeBuild::isBuilding(
        {group(xcode, {process("swift-frontend", 60)}), group({}, {process("xcodebuild", 50)})}));
}

TEST(XcodeBuild, LinuxCompilersTheGuideKnowsAreABuild)
{
    // Processes matched to the guide by the grouper: the compilers and build tools of a make run count, a
    // browser does not, and a name alone outside Xcode proves nothing.
    auto process = [](std::int32_t pid, const char* name, double cpu) {
        ProcessSample p;
        p.pid = pid;
        p.name = name;
        p.cpuOfOneCore = cpu;
        return p;
    };
    auto entry = [](const char* id) {
        GuideMatch match;
        match.entry.id = id;
        return match;
    };
    AppGroup terminal;
    terminal.processes = {process(10, "make", 1), process(11, "cc1plus", 60), process(12, "cc1plus", 45),
                          process(13, "firefox", 300), process(14, "clang", 90)};
    GuideMatches guide;
    guide[terminal.processes[0].id()] = entry("make");
    guide[terminal.processes[1].id()] = entry("gcc-cc1");
    guide[terminal.processes[2].id()] = entry("gcc-cc1");
    guide[terminal.processes[3].id()] = entry("firefox");
    // make and the two compilers add up to 1 + 60 + 45 = 106. firefox is matched but is no build
    // tool, and clang has no match yet.
    EXPECT_TRUE(XcodeBuild::isBuilding({terminal}, guide));
    EXPECT_FALSE(XcodeBuild::isBuilding({terminal})) << "without the guide's word, clang outside Xcode is no build";

    // Brings the sum down to 1 + 60 + 30 = 91.
    terminal.processes[2].cpuOfOneCore = 30;
    EXPECT_FALSE(XcodeBuild::isBuilding({terminal}, guide)) << "together less than a core";
    // Once matched, clang adds its 90, which makes 181.
    guide[terminal.processes[4].id()] = entry("clang");
    EXPECT_TRUE(XcodeBuild::isBuilding({terminal}, guide));
}
