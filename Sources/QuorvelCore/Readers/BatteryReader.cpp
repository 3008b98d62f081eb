#include "QuorvelCore/Readers/BatteryReader.hpp"

#include "Platform/SysFiles/SysFile.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel {
namespace {

std::optional<std::string> systemBattery(const std::string& root)
{
    std::string supplies = sysfile::join(root, "sys/class/power_supply");
    for (const std::string& name : sysfile::list(supplies)) {
        std::string folder = supplies + "/" + name;
        if (sysfile::readTrimmed(folder + "/type").value_or("") != "Battery")
            continue;
        if (sysfile::readTrimmed(folder + "/scope").value_or("System") == "Device")
            continue;
        if (sysfile::readInteger(folder + "/present").value_or(1) == 0)
            continue;
        return folder;
    }
    return std::nullopt;
}

// Any mains or USB supply reporting online=1; absent when the machine lists no such supply.
std::optional<bool> externalPowerOnline(const std::string& root)
{
    std::string supplies = sysfile::join(root, "sys/class/power_supply");
    std::optional<bool> online;
    for (const std::string& name : sysfile::list(supplies)) {
        std::string folder = supplies + "/" + name;
        std::string type = sysfile::readTrimmed(folder + "/type").value_or("");
        if (type != "Mains" && type.compare(0, 3, "USB") != 0)
            continue;
        if (auto value = sysfile::readInteger(folder + "/online")) {
            online = online.value_or(false) || *value == 1;
        }
    }
    return online;
}

std::optional<double> number(const std::string& folder, const char* file)
{
    if (auto value = sysfile::readInteger(folder + "/" + file))
        return static_cast<double>(*value);
    return std::nullopt;
}

// A whole number of minutes of at least 1; none otherwise.
std::optional<int> minutes(std::optional<double> value)
{
    if (!value || !std::isfinite(*value) || *value < 1 || *value > 1e7)
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace

bool BatteryReader::installed(const std::string& root)
{
    return systemBattery(root).has_value();
}

std::optional<BatterySample> BatteryReader::read(const std::string& root)
{
    std::optional<std::string> battery = systemBattery(root);
    if (!battery)
        return std::nullopt;
    const std::string& folder = *battery;
    // Drivers report energy (µWh, µW) or charge (µAh, µA); take whichever pair is there.
    std::optional<double> now = number(folder, "energy_now");
    std::optional<double> full = number(folder, "energy_full");
    std::optional<double> design = number(folder, "energy_full_design");
    std::optional<double> rate = number(folder, "power_now");
    if (!now || !full) {
        now = number(folder, "charge_now");
        full = number(folder, "charge_full");
        design = number(folder, "charge_full_design");
        rate = number(folder, "current_now");
    }
    // A negative or absurd level is a damaged reading, not an empty battery: it is refused like a missing
    // one rather than shown as 0 %. Charge and energy amounts cannot be negative either (only rates can).
    auto amount = [](std::optional<double> value) { return value && *value >= 0 ? value : std::nullopt; };
    std::optional<double> capacity = number(folder, "capacity");
    if (capacity && (*capacity < 0 || *capacity > 200))
        capacity.reset();
    now = amount(now);
    full = amount(full);
    design = amount(design);
    BatterySample sample;
    if (capacity)
        sample.percent = std::clamp(*capacity, 0.0, 100.0);
    else if (now && full && *full > 0)
        sample.percent = std::clamp(*now / *full * 100, 0.0, 100.0);
    else
        return std::nullopt;

    std::string status = sysfile::readTrimmed(folder + "/status").value_or("");
    sample.isCharging = status == "Charging";
    sample.isFull = status == "Full";
    sample.onBattery =
        externalPowerOnline(root).has_value() ? !*externalPowerOnline(root) : status == "Discharging";

    // The driver's own estimates (seconds), else energy left over the present draw, as power managers do.
    std::optional<double> toEmpty = number(folder, "time_to_empty_now");
    std::optional<double> toFull = number(folder, "time_to_full_now");
    if (rate && *rate != 0 && now && full) {
        double draw = std::fabs(*rate);
        if (!toEmpty && status == "Discharging")
            toEmpty = *now / draw * 3600;
        if (!toFull && status == "Charging" && *full > *now)
            toFull = (*full - *now) / draw * 3600;
    }
    if (sample.onBattery)
        sample.minutesToEmpty = minutes(toEmpty ? std::optional<double>(*toEmpty / 60) : std::nullopt);
    else
        sample.minutesToFull = minutes(toFull ? std::optional<double>(*toFull / 60) : std::nullopt);

    if (auto cycles = number(folder, "cycle_count"); cycles && *cycles >= 0 && *cycles < 1e7)
        sample.cycles = static_cast<int>(*cycles);
    if (full && design && *design > 0)
        sample.healthPercent = std::min(*full / *design * 100, 100.0);
    return sample;
}

} // namespace quorvel
