// The vital tiles: their status functions and what each tile reads before and after the first data.

#include "QuorvelApp/Design/TextFit.hpp"
#include "QuorvelApp/Screens/Overview/VitalTiles.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Samples with known readings go through the status functions and then through the function that
// builds the five tiles, and the words, tones and figures are compared. The status tests fix the
// limits one by one; the tile tests check how value, unit and status fit together, and what stands
// in when a reading is missing. A status is judged on the raw reading while the tile prints a
// rounded one, so the two can seem to disagree at a limit. The last test covers choosing a text
// form for a given width.
TEST(VitalStatus, CPUAndMemory)
{
    // Without data even 90 is only "Checking". With data, 60 and up is busy and below 25 is quiet;
    // 59.6 is still normal, although its tile shows 60.
    EXPECT_EQ(vitals::cpuStatus(90, false), (StatusText{"Checking", Tone::mute}));
    EXPECT_EQ(vitals::cpuStatus(60, true), (StatusText{"Busy", Tone::warn}));
    EXPECT_EQ(vitals::cpuStatus(59.6, true), (StatusText{"Normal", Tone::ok}));
    EXPECT_EQ(vitals::cpuStatus(25, true), (StatusText{"Normal", Tone::ok}));
    EXPECT_EQ(vitals::cpuStatus(24.9, true), (StatusText{"Quiet", Tone::ok}));
    EXPECT_EQ(vitals::memoryStatus(MemoryPressure::normal), (StatusText{"Normal", Tone::ok}));
    EXPECT_EQ(vitals::memoryStatus(MemoryPressure::warning), (StatusText{"Getting tight", Tone::warn}));
    EXPECT_EQ(vitals::memoryStatus(MemoryPressure::critical), (StatusText{"Out of room", Tone::bad}));
}

// With no fans given, the sample stands for a machine that reports only a thermal level, and the
// status must then come from that level.
HeatSample heat(ThermalLevel level, std::vector<FanSample> fans = {})
{
    HeatSample made;
    made.thermal = level;
    made.fans = std::move(fans);
    return made;
}

TEST(VitalStatus, HeatWithAndWithoutFans)
{
    EXPECT_EQ(vitals::heatStatus(heat(ThermalLevel::nominal)), (StatusText{"Normal", Tone::ok}));
    // Serious and critical share their words, so only the tone tells them apart.
    EXPECT_EQ(vitals::heatStatus(heat(ThermalLevel::serious)), (StatusText{"Running hot", Tone::warn}));
    EXPECT_EQ(vitals::heatStatus(heat(ThermalLevel::critical)), (StatusText{"Running hot", Tone::bad}));
    EXPECT_EQ(vitals::heatStatus(heat(ThermalLevel::nominal, {{2349, 1200, 6000}})),
              (StatusText{"Fans at 2,300 rpm", Tone::ok}));
    // The fastest fan at three quarters of its range or more.
    EXPECT_EQ(vitals::heatStatus(heat(ThermalLevel::fair, {{1300, 1200, 6000}, {5000, 1200, 6000}})),
              (StatusText{"Fans at 5,000 rpm", Tone::warn}));
    // Under 100 rpm a fan counts as off, so 99 is not rounded up to 100 rpm.
    EXPECT_EQ(vitals::heatStatus(heat(ThermalLevel::nominal, {{99, 0, 6000}})), (StatusText{"Fans off", Tone::ok}));
    EXPECT_EQ(vitals::thermalWord(ThermalLevel::fair), "Warm");
    EXPECT_EQ(vitals::thermalWord(ThermalLevel::critical), "Too hot");
}

// The two times are optional because a battery may give no estimate; the status then falls back to
// a plain phrase such as "On battery".
BatterySample battery(double percent, bool onBattery, bool charging, std::optional<int> toEmpty = std::nullopt,
                      std::optional<int> toFull = std::nullopt)
{
    BatterySample made;
    made.percent = percent;
    made.onBattery = onBattery;
    made.isCharging = charging;
    made.minutesToEmpty = toEmpty;
    made.minutesToFull = toFull;
    return made;
}

TEST(VitalStatus, BatteryOnBatteryAndPluggedIn)
{
    // On battery the charge sets the tone: 10 is bad, 20 still warns and 20.5 is fine. The time
    // left changes only the words. Once plugged in, even 5% is no cause for alarm.
    EXPECT_EQ(vitals::batteryStatus(battery(10, true, false, 25)), (StatusText{"25 min left", Tone::bad}));
    EXPECT_EQ(vitals::batteryStatus(battery(20, true, false)), (StatusText{"On battery", Tone::warn}));
    EXPECT_EQ(vitals::batteryStatus(battery(20.5, true, false)).tone, Tone::ok);
    EXPECT_EQ(vitals::batteryStatus(battery(5, false, false)), (StatusText{"Plugged in", Tone::ok}));
    EXPECT_EQ(vitals::batteryStatus(battery(5, false, true)), (StatusText{"Charging", Tone::ok}));
    EXPECT_EQ(vitals::batteryStatus(battery(50, false, true, std::nullopt, 90)),
              (StatusText{"Full in 1 h 30 m", Tone::ok}));
}

TEST(VitalStatus, DiskLevels)
{
    struct Case {
        double free;
        double total;
        StatusText expected;
    };
    const StatusText almost{"Almost full", Tone::bad}, getting{"Getting full", Tone::warn}, plenty{"Plenty of space", Tone::ok};
    // Both free bytes and share count. 4.9 GB is almost full by size alone, and 6 GB of 400 is so
    // by share. 40 GB of 1 TB is plenty by size but only 4% of the disk, so it is getting full. A
    // total of 0 leaves no share to work out, so only the size decides: 16 GB is plenty, 10 is
    // getting full, 4 is almost full.
    const std::vector<Case> cases{
        {4.9e9, 1e12, almost}, {40e9, 1e12, getting}, {60e9, 2e12, getting}, {300e9, 1e12, plenty},
        {14e9, 200e9, getting},  {16e9, 0, plenty},     {10e9, 0, getting},   {4e9, 0, almost},
        {6e9, 400e9, almost}, // 1.5 %
        {5e9, 100e9, getting}, {5e9, 0, getting}, // exactly 5 GB free is not yet almost full
    };
    for (const Case& c : cases)
        EXPECT_EQ(vitals::diskStatus({static_cast<std::uint64_t>(c.total), static_cast<std::uint64_t>(c.free)}),
                  c.expected)
            << c.free << " of " << c.total;
}

SystemSample sample()
{
    SystemSample made;
    made.cpu.total = 59.6;
    // Memory counts in units of 1024, so this is exactly 16 GB and the used figure below exactly
    // 11. The disk counts in units of 1000, where 81 billion bytes read as 81 GB.
    made.memory.total = 17179869184; // 16.0 GB
    made.memory.used = 11811160064;
    made.heat.cpuCelsius = 78.5;
    made.heat.fans = {{2349, 1200, 6000}};
    // The battery is left unset on purpose, so the same sample serves a machine without one and a
    // machine whose battery reading is missing.
    made.disk = DiskSample{512'000'000'000, 81'000'000'000};
    return made;
}

TEST(VitalTiles, ReadingsAfterData)
{
    const std::vector<VitalTile> tiles = vitals::tiles(sample(), true, false);
    ASSERT_EQ(tiles.size(), 5u);
    // 59.6 is printed as 60, yet the status stays Normal because it is judged before rounding.
    EXPECT_EQ(tiles[0].value, "60");
    EXPECT_EQ(tiles[0].status.text, "Normal");
    EXPECT_EQ(tiles[0].screen, Screen::cpu);
    // The used figure keeps its decimal, 11.0, while a whole total drops it and reads 16.
    EXPECT_EQ(tiles[1].value, "11.0");
    EXPECT_EQ(tiles[1].unit, "of 16 GB");
    EXPECT_EQ(tiles[2].value, "79");
    EXPECT_EQ(tiles[2].unit, "°C");
    EXPECT_EQ(tiles[2].compact, "2,300 rpm");
    EXPECT_EQ(tiles[2].status.text, "Fans at 2,300 rpm");
    // A machine without battery hardware: its power, plugged in.
    EXPECT_EQ(tiles[3].label, "Power");
    EXPECT_EQ(tiles[3].value, "–");
    EXPECT_EQ(tiles[3].status, (StatusText{"Plugged in", Tone::ok}));
    EXPECT_EQ(tiles[3].screen, Screen::battery);
    EXPECT_EQ(tiles[4].value, "81");
    EXPECT_EQ(tiles[4].unit, "GB free");
    EXPECT_EQ(tiles[4].status.text, "Plenty of space");
    EXPECT_EQ(tiles[0].accessibilityLabel(), "CPU: 60 %. Normal");
    EXPECT_EQ(tiles[0].accessibilityHint(), "Opens CPU");

    SystemSample odd = sample();
    odd.memory.total = 19864223744; // 18.5 GB
    odd.memory.used = 629145600;    // 600 MB
    // With no temperature, the tile falls back to the word for the thermal level, marked as a
    // small value and without a unit. With no fans there is no compact form either.
    odd.heat.cpuCelsius.reset();
    odd.heat.fans.clear();
    odd.heat.thermal = ThermalLevel::fair;
    odd.heat.systemWatts = 12.4;
    const std::vector<VitalTile> other = vitals::tiles(odd, true, false);
    // The used figure keeps its own unit when it differs from the total's.
    EXPECT_EQ(other[1].value + " " + other[1].unit, "600 MB of 18.5 GB");
    EXPECT_EQ(other[2].value, "Warm");
    EXPECT_TRUE(other[2].smallValue);
    EXPECT_EQ(other[2].unit, "");
    EXPECT_FALSE(other[2].compact.has_value());
    // Without a battery the Power tile shows the system's watts when they are known, here 12.4
    // rounded to 12, in place of the dash.
    EXPECT_EQ(other[3].value + other[3].unit, "12W");
}

TEST(VitalTiles, TemperatureWithoutAnyHeatReadingClaimsNothing)
{
    SystemSample sensorless = sample();
    sensorless.heat = HeatSample{}; // no temperature and no thermal zone: the level is only the default
    // The flag is what separates "nothing could be read" from a level that was really measured;
    // without it the default level would pass for a reading.
    sensorless.heatReadFailed = true;
    const VitalTile tile = vitals::tiles(sensorless, true, false)[2];
    EXPECT_EQ(tile.value, "–");
    EXPECT_EQ(tile.unit, "");
    EXPECT_FALSE(tile.smallValue);
    EXPECT_EQ(tile.status, (StatusText{"No sensors", Tone::mute}));
}

TEST(VitalTiles, BeforeDataEveryTileWaits)
{
    SystemSample empty; // what the app shows before its first pass
    // The total is known before the first pass, so the memory tile can already name its size while
    // its value is still a dash.
    empty.memory.total = 17179869184;
    for (bool hasBattery : {false, true}) {
        const std::vector<VitalTile> tiles = vitals::tiles(empty, false, hasBattery);
        for (const VitalTile& tile : tiles) {
            EXPECT_EQ(tile.value, "–") << tile.label;
            EXPECT_EQ(tile.status, (StatusText{"Checking", Tone::mute})) << tile.label;
        }
        EXPECT_EQ(tiles[1].unit, "of 16 GB");
        // The label follows the flag and not the sample, so the tile does not change its name when
        // the first reading arrives.
        EXPECT_EQ(tiles[3].label, hasBattery ? "Battery" : "Power");
    }
    // A battery machine whose battery reading is missing waits instead of claiming to be plugged in.
    const std::vector<VitalTile> missing = vitals::tiles(sample(), true, true);
    EXPECT_EQ(missing[3].label, "Battery");
    EXPECT_EQ(missing[3].status.text, "Checking");
    SystemSample onBattery = sample();
    onBattery.battery = battery(64, true, false, 140);
    const VitalTile tile = vitals::tiles(onBattery, true, true)[3];
    EXPECT_EQ(tile.label + " " + tile.value + tile.unit + " " + tile.status.text, "Battery 64% 2 h 20 m left");
    SystemSample noDisk = sample();
    noDisk.disk.reset();
    EXPECT_EQ(vitals::tiles(noDisk, true, false)[4].status.text, "Checking");
}

TEST(TextFit, FirstFormThatFitsElseTheLastShrunk)
{
    // Widths are tried in order and the first that fits is used at full size: 130 takes the 120
    // form, 100 takes the 80 form. If none fits, the last one shrinks: 72 of 80 gives 0.9, while
    // 10 of 80 would give 0.125 and stops at the lowest scale, 0.8. An empty list gives index 0 at
    // full size, so a caller must not take that index as proof that a form exists.
    EXPECT_EQ(TextFit::choose({120, 80}, 130, 0.8), (TextFit{0, 1}));
    EXPECT_EQ(TextFit::choose({120, 80}, 100, 0.8), (TextFit{1, 1}));
    EXPECT_EQ(TextFit::choose({120, 80}, 72, 0.8), (TextFit{1, 0.9}));
    EXPECT_EQ(TextFit::choose({120, 80}, 10, 0.8), (TextFit{1, 0.8}));
    EXPECT_EQ(TextFit::choose({}, 10, 0.8), (TextFit{0, 1}));
    EXPECT_EQ(TextFit::choose({100}, 0, 0.7), (TextFit{0, 0.7}));
}

} // namespace
} // namespace quorvel
