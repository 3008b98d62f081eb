/*
 * Feeds the battery and power-hold readers made-up system data and checks what they derive from
 * it. The battery tests write small sysfs-style trees into a temporary folder and pass its root to
 * `BatteryReader`, so an expected figure can be traced to files written in the same test. The hold
 * test first passes inhibitor records straight to `AssertionsReader::holds`, then goes through a
 * JSON file and `FakePowerHolds` to cover loading as well.
 */
#include "QuorvelCore/Readers/AssertionsReader.hpp"
#include "QuorvelCore/Readers/BatteryReader.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

// Each pair becomes one attribute file ending in a newline, as sysfs has them. A second call with
// the same `name` adds files to that supply, which the level cases below use for the energy pair.
void writeSupply(const TemporaryFolder& tree, const std::string& name,
                 std::initializer_list<std::pair<const char*, const char*>> files)
{
    for (const auto& [file, value] : files)
        tree.write("sys/class/power_supply/" + name + "/" + file, std::string(value) + "\n");
}

TEST(BatteryReader, ChargeDriversHealthAndTheChargingEstimate)
{
    TemporaryFolder tree;
    // A peripheral with its own battery. Its `Device` scope has to keep it out of the result, or
    // the level would read 10 instead of about 38.5.
    writeSupply(tree, "hid-mouse", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "10"}});
    writeSupply(tree, "BAT1",
                {{"type", "Battery"},
                 {"status", "Charging"},
                 {"charge_now", "2000000"},
                 {"charge_full", "5200000"},
                 {"charge_full_design", "5000000"},
                 {"current_now", "1600000"},
                 {"cycle_count", "412"}});
    writeSupply(tree, "ADP1", {{"type", "Mains"}, {"online", "1"}});
    auto battery = BatteryReader::read(tree.path());
    ASSERT_TRUE(battery);
    EXPECT_NEAR(battery->percent, 2000000.0 / 5200000 * 100, 1e-9);
    EXPECT_TRUE(battery->isCharging);
    EXPECT_FALSE(battery->onBattery);
    EXPECT_EQ(battery->minutesToFull, 120); // 3.2 Ah left at 1.6 A
    EXPECT_FALSE(battery->minutesToEmpty);
    EXPECT_EQ(battery->cycles, 412);
    EXPECT_EQ(battery->healthPercent, 100); // above design is capped
}

// A negative level read as an empty battery (0 %), which raised a false alarm.
TEST(BatteryReader, NegativeOrAbsurdLevelsAreRefused)
{
    struct Case {
        const char* capacity;
        const char* energyNow;
        std::optional<double> percent;
    };
    const Case cases[] = {
        {"-5", "30000000", 50.0},     // the energy pair stands in
        {"-5", nullptr, std::nullopt}, // nothing left to read
        {"99999", nullptr, std::nullopt},
        {"-1", "-30000000", std::nullopt},
        {"104", nullptr, 100.0}, // a slightly high gauge is still a full battery
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        TemporaryFolder tree;
        writeSupply(tree, "BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", c.capacity}});
        if (c.energyNow)
            writeSupply(tree, "BAT0", {{"energy_now", c.energyNow}, {"energy_full", "60000000"}});
        auto battery = BatteryReader::read(tree.path());
        // A refused reading is mapped to `nullopt` so that one comparison covers both outcomes.
        // Exact equality works because 50 and 100 are exact as doubles.
        EXPECT_EQ(battery ? std::optional<double>(battery->percent) : std::nullopt, c.percent);
    }
}

TEST(BatteryReader, NoEstimateUnderAMinuteAndNoBatteryAtAll)
{
    TemporaryFolder tree;
    // The driver's own estimate is zero, which must come out as no estimate rather than as 0
    // minutes. Without a `cycle_count` file, `cycles` stays empty too.
    writeSupply(
        tree, "BAT0",
        {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "3"}, {"time_to_empty_now", "0"}});
    auto battery = BatteryReader::read(tree.path());
    ASSERT_TRUE(battery);
    EXPECT_TRUE(battery->onBattery); // no mains supply listed: the status decides
    EXPECT_FALSE(battery->minutesToEmpty);
    EXPECT_FALSE(battery->cycles);

    TemporaryFolder noBattery;
    writeSupply(noBattery, "AC", {{"type", "Mains"}, {"online", "1"}});
    // `present` is 0, so the bay is empty and its `capacity` of 50 must not be taken for a
    // battery.
    writeSupply(noBattery, "BAT0", {{"type", "Battery"}, {"present", "0"}, {"capacity", "50"}});
    EXPECT_FALSE(BatteryReader::read(noBattery.path()));
    EXPECT_FALSE(BatteryReader::installed(noBattery.path()));
}

TEST(AssertionsReader, BlockingSleepAndIdleLocksBecomeHolds)
{
    // The first record is a `delay` lock, which can only postpone sleep, so it yields nothing. The
    // third names three things and yields two holds, `shutdown` adding none. The lid switch lock
    // yields none.
    std::vector<Inhibitor> inhibitors = {
        {"sleep", "GNOME Shell", "lock the screen", "delay", 1000, 10},
        {"idle", "Firefox", "video-playing", "block", 1000, 20},
        {"sleep:idle:shutdown", "backup", "", "block", 0, 30},
        {"handle-lid-switch", "gsd-power", "External monitor", "block", 1000, 40},
    };
    std::vector<AssertionsReader::Hold> expected = {
        {20, "PreventUserIdleDisplaySleep", "video-playing"},
        {30, "PreventSystemSleep", ""},
        {30, "PreventUserIdleDisplaySleep", ""},
    };
    // Order counts in this comparison: holds follow the input, and sleep comes before idle within
    // one record.
    EXPECT_EQ(AssertionsReader::holds(inhibitors), expected);

    TemporaryFolder tree;
    tree.write("holds.json",
               R"([{"what": "idle", "who": "x", "why": "y", "mode": "block", "uid": 1, "pid": 2}])");
    FakePowerHolds fake(tree.path("holds.json"));
    EXPECT_EQ(AssertionsReader::read(fake),
              (std::vector<AssertionsReader::Hold>{{2, "PreventUserIdleDisplaySleep", "y"}}));
    FakePowerHolds missing(tree.path("none.json"));
    EXPECT_TRUE(AssertionsReader::read(missing).empty());
    EXPECT_FALSE(FakePowerHolds::parse(
        R"([{"what": "idle", "who": "x", "why": "y", "mode": "block", "uid": -1, "pid": 2}])"));
}

} // namespace
} // namespace quorvel
