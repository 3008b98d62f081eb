// The machine-wide rules (memory, heat, battery, disk), replayed pass by pass on a fake clock.

#include "AlertScenario.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace testing;

AppGroup sized(std::string id, std::string name, AppGroup::Kind kind, std::uint64_t memory, double share,
               std::optional<double> watts = std::nullopt)
{
    AppGroup g = app(std::move(id), std::move(name), {}, kind);
    g.memory = memory;
    g.cpuShare = share;
    g.watts = watts;
    return g;
}

// In display order: the catch-all row first, as the grouper may put it.
std::vector<AppGroup> rows()
{
    // Sizes in whole megabytes, which read the same in every display locale.
    constexpr std::uint64_t mib = 1ull << 20;
    return {sized("macos", "macOS", AppGroup::Kind::macOS, 900 * mib, 50, 10.0),
            sized("org.example.Editor", "Editor", AppGroup::Kind::app, 512 * mib, 3, 2.0),
            sized("org.example.Browser", "Browser", AppGroup::Kind::app, 512 * mib, 10, 5.0),
            sized("exe:/opt/tool", "tool", AppGroup::Kind::unknown, 800 * mib, 4)};
}

TEST(AlertEngineMemoryTest, CriticalPressureEntersAfter30sAndExitsAfter60s)
{
    AlertEngine engine({AlertRule{AlertRule::ID::memoryRed, true, {}, {}}}, 1);
    Machine machine;
    auto pressure = [](MemoryPressure level, bool withApps = true) {
        return [level, withApps](const Machine& m) {
            Snapshot s = m.snapshot(withApps ? rows() : std::vector<AppGroup>{});
            s.system.memory.pressure = level;
            return s;
        };
    };

    // One calmer pass within the first 30 s restarts the wait.
    EXPECT_TRUE(replay(engine, machine, 25, 5, pressure(MemoryPressure::critical)).empty());
    EXPECT_TRUE(replay(engine, machine, 5, 5, pressure(MemoryPressure::warning)).empty());
    EXPECT_TRUE(replay(engine, machine, 30, 5, pressure(MemoryPressure::critical)).empty());
    auto raised = replay(engine, machine, 5, 5, pressure(MemoryPressure::critical));
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].uptime, 65);
    EXPECT_EQ(raised[0].event.rule, AlertRule::ID::memoryRed);
    EXPECT_EQ(raised[0].event.title, "Your Mac is out of memory");
    // The largest row a person can quit: apps and stray programs, never the system's catch-all.
    EXPECT_EQ(raised[0].event.detail, "tool is using the most, 800 MB");
    EXPECT_EQ(raised[0].event.groupID, "exe:/opt/tool");

    // Calm passes over less than 60 s keep the episode; 60 s end it.
    replay(engine, machine, 55, 5, pressure(MemoryPressure::normal));
    EXPECT_TRUE(engine.red.isActive());
    replay(engine, machine, 5, 5, pressure(MemoryPressure::critical));
    replay(engine, machine, 60, 5, pressure(MemoryPressure::normal));
    EXPECT_TRUE(engine.red.isActive());
    replay(engine, machine, 5, 5, pressure(MemoryPressure::normal));
    EXPECT_FALSE(engine.red.isActive());

    // A new episode alerts once the quiet period from 65 has run out, without apps to name.
    raised =
        replay(engine, machine, 1900 - machine.clock.uptime(), 5, pressure(MemoryPressure::critical, false));
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].uptime, 1865);
    EXPECT_EQ(raised[0].event.detail, "Memory pressure is red");
    EXPECT_FALSE(raised[0].event.groupID);
}

TEST(AlertEngineHeatTest, EntersAtTheLevelAndEndsOnlyUnderTheLevelLess8)
{
    AlertEngine engine(AlertRule::defaults(), 1);
    Machine machine;
    auto at = [](std::optional<double> celsius, bool withApps = true) {
        return [celsius, withApps](const Machine& m) {
            Snapshot s = m.snapshot(withApps ? rows() : std::vector<AppGroup>{});
            s.system.heat.cpuCelsius = celsius;
            return s;
        };
    };

    EXPECT_TRUE(replay(engine, machine, 60, 5, at(96)).empty());
    auto raised = replay(engine, machine, 5, 5, at(96));
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].event.rule, AlertRule::ID::heat);
    EXPECT_EQ(raised[0].event.title, "Your Mac is at 96\u00B0");
    // The first non-catch-all row with at least 5 % of the machine.
    EXPECT_EQ(raised[0].event.detail, "Browser is doing the most work right now");
    EXPECT_EQ(raised[0].event.groupID, "org.example.Browser");
    EXPECT_EQ(raised[0].uptime, 65);
    EXPECT_EQ(engine.quietUntil.at("heat:"), 65 + 1800);

    // 90 is not under 87: the same episode goes on. Passes without a temperature leave it as it was.
    EXPECT_TRUE(replay(engine, machine, 300, 5, at(90)).empty());
    Sustained before = engine.hot;
    EXPECT_TRUE(replay(engine, machine, 100, 5, at(std::nullopt)).empty());
    EXPECT_EQ(engine.hot, before);
    EXPECT_TRUE(replay(engine, machine, 60, 5, at(98)).empty());
    ASSERT_TRUE(engine.hot.isActive());

    // Under 87 for 60 s ends it; the next episode alerts once the quiet period is over.
    replay(engine, machine, 60, 5, at(86));
    EXPECT_TRUE(engine.hot.isActive());
    replay(engine, machine, 5, 5, at(86));
    EXPECT_FALSE(engine.hot.isActive());
    raised = replay(engine, machine, 2000 - machine.clock.uptime(), 5, at(96.5, false));
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].uptime, 1865);
    EXPECT_EQ(raised[0].event.title, "Your Mac is at 97\u00B0");
    EXPECT_EQ(raised[0].event.detail, "Macs slow themselves down near 100\u00B0");
}

std::function<Snapshot(const Machine&)> onBattery(std::function<double(double)> percentAt,
                                                  bool unplugged = true)
{
    return [percentAt, unplugged](const Machine& m) {
        Snapshot s = m.snapshot(rows());
        BatterySample battery;
        battery.onBattery = unplugged;
        battery.percent = percentAt(m.clock.uptime());
        s.system.battery = battery;
        return s;
    };
}

TEST(AlertEngineBatteryTest, DrainRateFromTheTrailOncePerStretchOnBattery)
{
    AlertEngine engine(AlertRule::defaults(), 1);
    Machine machine;
    // From 80 % at 10 s down to 77 % at 610 s: 3 points in 600 s is 18 % an hour.
    auto draining = [](double from) {
        return [from](double t) {
            return t < from + 600 ? 80 - std::floor((t - from) / 200) : 77 - (t - from - 600) / 100;
        };
    };
    EXPECT_TRUE(replay(engine, machine, 600, 10, onBattery(draining(10))).empty());
    auto raised = replay(engine, machine, 10, 10, onBattery(draining(10)));
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].uptime, 610);
    EXPECT_EQ(raised[0].event.rule, AlertRule::ID::batteryDrain);
    EXPECT_EQ(raised[0].event.title, "Your battery is draining fast");
    // The row drawing the most power, the catch-all row aside.
    EXPECT_EQ(raised[0].event.detail, "About 18% an hour \u00B7 Browser uses the most energy");
    EXPECT_EQ(raised[0].event.groupID, "org.example.Browser");

    // Still on battery, long past the quiet period: no second alert.
    EXPECT_TRUE(replay(engine, machine, 3000, 10, onBattery(draining(10))).empty());
    // Plugging in clears the trail and re-arms; the next stretch alerts after its own window.
    replay(engine, machine, 10, 10, onBattery(draining(10), false));
    EXPECT_TRUE(engine.batteryTrail.empty());
    EXPECT_FALSE(engine.batteryAlerted);
    double unplugged = machine.clock.uptime() + 10;
    EXPECT_TRUE(replay(engine, machine, 600, 10, onBattery(draining(unplugged))).empty());
    EXPECT_EQ(replay(engine, machine, 10, 10, onBattery(draining(unplugged))).size(), 1u);
}

TEST(AlertEngineBatteryTest, TrailSpacingAndAge)
{
    // A steady percentage adds a point only every 30 real seconds, whatever the time scale.
    for (double scale : {1.0, 0.1}) {
        AlertEngine engine(AlertRule::defaults(), scale);
        Machine machine;
        replay(engine, machine, 100, 5, onBattery([](double) { return 60; }));
        std::vector<double> times;
        for (const auto& point : engine.batteryTrail)
            times.push_back(point.at);
        EXPECT_EQ(times, (std::vector<double>{5, 35, 65, 95})) << scale;
    }

    // A change adds one at once.
    AlertEngine engine(AlertRule::defaults(), 1);
    Machine machine;
    replay(engine, machine, 100, 5, onBattery([](double) { return 60; }));
    replay(engine, machine, 5, 5, onBattery([](double) { return 59; }));
    EXPECT_EQ(engine.batteryTrail.back(), (AlertEngine::BatteryPoint{105, 59}));

    // Points older than twice the window go.
    replay(engine, machine, 3000, 5, onBattery([](double) { return 59; }));
    EXPECT_GE(engine.batteryTrail.front().at, machine.clock.uptime() - 1200);
    EXPECT_LE(engine.batteryTrail.size(), 41u);

    // A window scaled by 0.1: the rate comes after 60 s.
    AlertEngine fast(AlertRule::defaults(), 0.1);
    Machine other;
    EXPECT_TRUE(replay(fast, other, 60, 5, onBattery([](double t) { return 80 - t / 60; })).empty());
    EXPECT_EQ(replay(fast, other, 5, 5, onBattery([](double t) { return 80 - t / 60; })).size(), 1u);
}

TEST(AlertEngineDiskTest, LowSpaceRepeatsEveryCooldownWithoutALatch)
{
    struct Case {
        double threshold;
        std::uint64_t free;
        std::size_t alertsIn3600s;
        const char* title;
    };
    const Case cases[] = {
        {20, 19'000'000'000ull, 2, "Free space is under 20 GB"},
        {20.9, 19'000'000'000ull, 2, "Free space is under 20 GB"},
        {20, 20'000'000'000ull, 0, ""},
        {20, 21'000'000'000ull, 0, ""},
    };
    for (const Case& c : cases) {
        AlertEngine engine({AlertRule{AlertRule::ID::diskFree, true, c.threshold, {}}}, 1);
        Machine machine;
        auto raised = replay(engine, machine, 3600, 60, [&](const Machine& m) {
            Snapshot s = m.snapshot();
            s.system.disk = DiskSample{500'000'000'000ull, c.free};
            return s;
        });
        ASSERT_EQ(raised.size(), c.alertsIn3600s) << c.threshold << " " << c.free;
        if (raised.empty())
            continue;
        EXPECT_EQ(raised[0].uptime, 60);
        EXPECT_EQ(raised[1].uptime, 1860);
        EXPECT_EQ(raised[0].event.rule, AlertRule::ID::diskFree);
        EXPECT_EQ(raised[0].event.title, c.title);
        EXPECT_EQ(raised[0].event.detail, "19 GB is free of 500 GB");
        EXPECT_FALSE(raised[0].event.groupID);
    }

    // Without a disk reading the rule waits.
    AlertEngine engine({AlertRule{AlertRule::ID::diskFree, true, 20.0, {}}}, 1);
    Machine machine;
    EXPECT_TRUE(replay(engine, machine, 600, 60, [](const Machine& m) { return m.snapshot(); }).empty());
}

TEST(AlertEngineOrderTest, OnePassRaisesInStepOrder)
{
    AlertEngine engine(AlertRule::defaults(), 1);
    engine.rules[7].enabled = true; // disk
    engine.watchForReturn("memoryPressure", "Memory", 0);
    Machine machine;
    Finding memory;
    memory.id = "memoryPressure";
    memory.rule = RuleID::memoryPressure;
    memory.shortText = "Memory is full";
    auto raised = replay(
        engine, machine, 65, 5,
        [](const Machine& m) {
            Snapshot s = m.snapshot();
            s.system.memory.pressure = MemoryPressure::critical;
            s.system.heat.cpuCelsius = 99;
            s.system.disk = DiskSample{100'000'000'000ull, 1'000'000'000ull};
            return s;
        },
        [&](const Snapshot&) { return verdict(HealthState::actNow, memory, "Memory is full."); });
    std::vector<std::string> kinds;
    for (const Raised& r : raised)
        kinds.push_back(std::to_string(static_cast<int>(r.uptime)) + " " +
                        std::string(rawValue(r.event.rule)) +
                        (r.event.subject.empty() ? "" : " " + r.event.subject));
    EXPECT_EQ(kinds, (std::vector<std::string>{"5 act.now", "5 cpu.app back:memoryPressure", "5 disk.free",
                                               "35 memory.red", "65 heat"}));
}

} // namespace
} // namespace quorvel
