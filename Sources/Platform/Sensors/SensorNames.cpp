/*
 * Maps chip and zone names to a family prefix by exact or leading match, with a substring match
 * for some power chips. The tests run in a fixed order and the first match decides. A hwmon name
 * has its chip replaced by the family, while a zone keeps its type after it.
 */
#include "Platform/Sensors/SensorNames.hpp"

#include <array>

namespace quorvel::sensor_names {
namespace {

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The family prefix of a chip or zone name; empty when it belongs to none.
std::string_view family(std::string_view name)
{
    constexpr std::array cpu = {"coretemp",    "k10temp",      "k8temp",      "zenpower",    "cpu_thermal",
                                "cpu-thermal", "x86_pkg_temp", "soc_thermal", "soc-thermal", "cpu"};
    // Longer names also match as prefixes, but "cpu" must be the whole name, so "cpufreq" isn't
    // taken for a CPU sensor.
    for (std::string_view candidate : cpu)
        if (name == candidate || (candidate != std::string_view("cpu") && name.starts_with(candidate)))
            return "pACC";
    if (name.starts_with("pch_") || contains(name, "pmic") || name.starts_with("axp") ||
        contains(name, "vrm"))
        return "PMU tdev";
    if (name == "nvme" || name == "drivetemp" || name.starts_with("nvme"))
        return "NAND";
    if (name.starts_with("BAT") || name.starts_with("battery") || name == "sbs-battery")
        return "Battery";
    return {};
}

} // namespace

std::string forHwmon(std::string_view chip, std::string_view label)
{
    std::string_view prefix = family(chip);
    // "coretemp" with "Core 0" gives "pACC Core 0"; "acpitz" with "temp1" stays "acpitz temp1".
    std::string name(prefix.empty() ? chip : prefix);
    if (!label.empty()) {
        name += ' ';
        name += label;
    }
    return name;
}

std::string forThermalZone(std::string_view type)
{
    std::string_view prefix = family(type);
    if (prefix.empty())
        return std::string(type);
    return std::string(prefix) + " " + std::string(type);
}

} // namespace quorvel::sensor_names
