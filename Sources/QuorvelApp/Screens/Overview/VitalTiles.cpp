/*
 * Turns one system sample into the overview's tiles. Each tile function starts from a dash and a
 * muted "Checking" status or returns them when its reading is missing, so an absent value is not
 * shown as a number. The status functions hold the thresholds and choose word and tone together.
 * They work on the sample's own values, not on the formatted text, and vitals::tiles puts the
 * results in display order.
 */
#include "QuorvelApp/Screens/Overview/VitalTiles.hpp"

#include "QuorvelApp/Design/WholeNumber.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <cctype>

namespace quorvel {

namespace {

constexpr const char* dash = "–";

std::string whole(double value)
{
    return std::to_string(wholeNumber::rounded(value));
}

StatusText checking()
{
    return {tr("Checking"), Tone::mute};
}

VitalTile cpuTile(const SystemSample& sample, bool hasData)
{
    return {tr("CPU"), hasData ? whole(sample.cpu.total) : dash, "%", vitals::cpuStatus(sample.cpu.total, hasData),
            Screen::cpu, false, std::nullopt};
}

VitalTile memoryTile(const SystemSample& sample, bool hasData)
{
    VitalTile tile{tr("Memory"), dash, "", checking(), Screen::memory, false, std::nullopt};
    // A total of 0 counts as unknown and drops the "of …" part. The total is worked out before the
    // hasData check, so a tile still waiting for data can already read "– of 16 GB".
    const std::string total = sample.memory.total > 0 ? Format::memoryTotal(sample.memory.total) : "";
    if (!total.empty())
        tile.unit = trf("of %@", total);
    if (!hasData)
        return tile;
    const Format::Parts used = Format::memoryParts(sample.memory.used);
    tile.value = used.value;
    // The used figure shares the total's unit only when it is the same unit ("12.0 of 16 GB"); otherwise it
    // names its own ("600 MB of 8 GB").
    const Format::Parts totalParts = Format::memoryParts(sample.memory.total);
    // The used figure's unit goes in front of the text set above: "MB" and "of 8 GB" become "MB of
    // 8 GB". Without a known total the unit stays empty.
    if (!total.empty() && used.unit != totalParts.unit)
        tile.unit = used.unit + " " + tile.unit;
    tile.status = vitals::memoryStatus(sample.memory.pressure);
    return tile;
}

VitalTile heatTile(const SystemSample& sample, bool hasData)
{
    const HeatSample& heat = sample.heat;
    VitalTile tile{tr("Temperature"), dash, "", checking(), Screen::heat, false, std::nullopt};
    if (!hasData)
        return tile;
    // Set before the reading is chosen, so the branch for failed sensors below can replace it.
    tile.status = vitals::heatStatus(heat);
    // A measured temperature wins, even when heatReadFailed is set. Without one, a failed read
    // keeps the dash, and otherwise the thermal level's word stands in for the number.
    if (heat.cpuCelsius) {
        tile.value = whole(*heat.cpuCelsius);
        tile.unit = "°C";
        // The same limit of 100 rpm as in heatStatus: the full status is then "Fans at 2,300 rpm"
        // and the compact one just "2,300 rpm". Slower fans get no compact form, as "Fans off" is
        // short already.
        if (const std::optional<FanSample> fan = heat.fastestFan(); fan && fan->rpm >= 100)
            tile.compact = vitals::fanSpeed(fan->rpm);
    } else if (sample.heatReadFailed) {
        // No temperature and no thermal zone answered: the level is only its default, and "Cool" or "Normal"
        // would be a guess.
        tile.status = {tr("No sensors"), Tone::mute};
    } else {
        // smallValue goes with the word, as it makes the card draw the reading at 24 points.
        tile.value = vitals::thermalWord(heat.thermal);
        tile.smallValue = true;
    }
    return tile;
}

VitalTile powerTile(const SystemSample& sample, bool hasData, bool hasBattery)
{
    // A battery in the sample is enough here, whatever hasBattery says; the flag only matters once
    // the reading is missing.
    if (sample.battery && hasData)
        return {tr("Battery"), whole(sample.battery->percent), "%", vitals::batteryStatus(*sample.battery),
                Screen::battery, false, std::nullopt};
    // A machine with a battery whose reading is missing is still a battery machine: it waits for the reading
    // rather than claiming to be plugged in.
    if (hasBattery || !hasData)
        return {hasBattery ? tr("Battery") : tr("Power"), dash, "", checking(), Screen::battery, false, std::nullopt};
    // Reached only with data and no battery hardware. The dash stays when the system's watts are
    // not measured, but the status still says "Plugged in".
    VitalTile tile{tr("Power"), dash, "", {tr("Plugged in"), Tone::ok}, Screen::battery, false, std::nullopt};
    if (sample.heat.systemWatts) {
        tile.value = whole(*sample.heat.systemWatts);
        tile.unit = "W";
    }
    return tile;
}

VitalTile storageTile(const SystemSample& sample, bool hasData)
{
    // A missing disk reading is treated like missing data, so the tile waits rather than showing 0
    // free.
    if (!sample.disk || !hasData)
        return {tr("Storage"), dash, "", checking(), Screen::storage, false, std::nullopt};
    const Format::Parts free = Format::diskParts(sample.disk->free);
    return {tr("Storage"), free.value, trf("%@ free", free.unit), vitals::diskStatus(*sample.disk), Screen::storage,
            false, std::nullopt};
}

} // namespace

std::string VitalTile::accessibilityLabel() const
{
    return label + ": " + value + " " + unit + ". " + status.text;
}

std::string VitalTile::accessibilityHint() const
{
    // Names the screen the click opens, taken from the same field the card's click handler uses.
    return trf("Opens %@", screens::title(screen));
}

namespace vitals {

StatusText cpuStatus(double total, bool hasData)
{
    if (!hasData)
        return checking();
    // The limits are tested from the top down on the unrounded load: 60 is "Busy", 59.6 and 25 are
    // "Normal", 24.9 is "Quiet".
    if (total >= 60)
        return {tr("Busy"), Tone::warn};
    if (total >= 25)
        return {tr("Normal"), Tone::ok};
    return {tr("Quiet"), Tone::ok};
}

StatusText memoryStatus(MemoryPressure pressure)
{
    switch (pressure) {
    case MemoryPressure::normal:
        return {tr("Normal"), Tone::ok};
    case MemoryPressure::warning:
        return {tr("Getting tight"), Tone::warn};
    // Critical leaves the switch for the return below it, so the function returns on every path
    // and an unexpected value reads as the worst state, not as normal.
    case MemoryPressure::critical:
        break;
    }
    return {tr("Out of room"), Tone::bad};
}

std::string thermalWord(ThermalLevel level)
{
    switch (level) {
    case ThermalLevel::nominal:
        return tr("Cool");
    case ThermalLevel::fair:
        return tr("Warm");
    case ThermalLevel::serious:
        return tr("Hot");
    case ThermalLevel::critical:
        break;
    }
    return tr("Too hot");
}

std::string fanSpeed(double rpm)
{
    return trf("%@ rpm", Format::rpm(rpm));
}

StatusText heatStatus(const HeatSample& heat)
{
    const std::optional<FanSample> fan = heat.fastestFan();
    Tone tone = Tone::ok;
    // The thermal level and the fan both feed the tone, and the worse one decides. At a nominal
    // level, a fan at a fraction of 0.8 still gives warn, while a critical level is bad at any fan
    // speed.
    if (heat.thermal == ThermalLevel::critical)
        tone = Tone::bad;
    else if (heat.thermal == ThermalLevel::serious || (fan && fan->fraction() >= 0.75))
        tone = Tone::warn;
    // With a fan the text speaks of the fan alone, so heat shows only in the tone: a critical
    // level with a fan at 40 rpm gives "Fans off" in the bad tone.
    if (fan)
        return {fan->rpm >= 100 ? trf("Fans at %@", fanSpeed(fan->rpm)) : tr("Fans off"), tone};
    const bool hot = heat.thermal == ThermalLevel::serious || heat.thermal == ThermalLevel::critical;
    return {hot ? tr("Running hot") : tr("Normal"), tone};
}

StatusText batteryStatus(const BatterySample& battery)
{
    if (battery.onBattery) {
        // Both limits are inclusive: 10 % is bad, 20 % is warn, anything above is ok. Charge
        // colours the tone only on battery; plugged in, even 5 % is ok.
        const Tone tone = battery.percent <= 10 ? Tone::bad : battery.percent <= 20 ? Tone::warn : Tone::ok;
        // No estimate means the time is left out, not shown as zero; the charging branch below
        // does the same.
        if (!battery.minutesToEmpty)
            return {tr("On battery"), tone};
        return {trf("%@ left", Format::timeLeft(*battery.minutesToEmpty)), tone};
    }
    if (!battery.isCharging)
        return {tr("Plugged in"), Tone::ok};
    if (!battery.minutesToFull)
        return {tr("Charging"), Tone::ok};
    return {trf("Full in %@", Format::timeLeft(*battery.minutesToFull)), Tone::ok};
}

StatusText diskStatus(const DiskSample& disk)
{
    const double free = static_cast<double>(disk.free);
    const StatusText almostFull{tr("Almost full"), Tone::bad};
    const StatusText gettingFull{tr("Getting full"), Tone::warn};
    const StatusText plenty{tr("Plenty of space"), Tone::ok};
    // The byte floor comes first and holds for any disk size: 4 GB free is almost full even on an
    // 8 GB disk, where it is half the space.
    if (free < almostFullBytes)
        return almostFull;
    // Without a total there is no fraction to divide by, so the byte limits decide alone.
    if (disk.total == 0)
        return free >= gettingFullBytes ? plenty : gettingFull;
    const double fraction = free / static_cast<double>(disk.total);
    // The fraction catches large disks that pass the byte floor: 18 GB free of 1 TB is 1.8 %, so
    // almost full although it is above both byte limits.
    if (fraction < almostFullFraction)
        return almostFull;
    // Either limit is enough: 12 GB free of 200 GB is 6 % but under 15 GB, and 40 GB free of 1 TB
    // is over 15 GB but only 4 %.
    if (free < gettingFullBytes || fraction < gettingFullFraction)
        return gettingFull;
    return plenty;
}

std::vector<VitalTile> tiles(const SystemSample& sample, bool hasData, bool hasBattery)
{
    return {cpuTile(sample, hasData), memoryTile(sample, hasData), heatTile(sample, hasData),
            powerTile(sample, hasData, hasBattery), storageTile(sample, hasData)};
}

} // namespace vitals
} // namespace quorvel
