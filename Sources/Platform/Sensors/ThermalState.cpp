/*
 * Rates the machine by walking the thermal folder and keeping the highest state that any entry
 * calls for. Zones contribute by comparing their temperature with their trip points, and cooling
 * devices by being active. Both functions read the files afresh on each call and keep nothing
 * between calls.
 */
#include "Platform/Sensors/ThermalState.hpp"

#include "Platform/SysFiles/SysFile.hpp"

#include <algorithm>

namespace quorvel {

bool hasThermalZones(const std::string& root)
{
    std::string thermal = sysfile::join(root, "sys/class/thermal");
    // Tests that a number was read, not its value, so a zone at 0 counts.
    for (const std::string& entry : sysfile::list(thermal))
        if (entry.compare(0, 12, "thermal_zone") == 0 && sysfile::readInteger(thermal + "/" + entry + "/temp"))
            return true;
    return false;
}

int readThermalState(const std::string& root)
{
    int state = 0;
    std::string thermal = sysfile::join(root, "sys/class/thermal");
    for (const std::string& entry : sysfile::list(thermal)) {
        std::string folder = thermal + "/" + entry;
        if (entry.compare(0, 12, "thermal_zone") == 0) {
            std::optional<long long> temperature = sysfile::readInteger(folder + "/temp");
            if (!temperature)
                continue;
            // Trips are taken as numbered without gaps: the first unreadable limit ends the zone's
            // list, and 32 caps it.
            for (int trip = 0; trip < 32; ++trip) {
                std::string prefix = folder + "/trip_point_" + std::to_string(trip);
                std::optional<long long> at = sysfile::readInteger(prefix + "_temp");
                if (!at)
                    break;
                // Limits of 0 or below are passed over, or nearly any temperature would reach
                // them. A zone at 96000 with a passive trip at 95000 and a critical one at 105000
                // gives 1.
                if (*at <= 0 || *temperature < *at)
                    continue;
                std::string type = sysfile::readTrimmed(prefix + "_type").value_or("");
                if (type == "critical")
                    state = std::max(state, 3);
                else if (type == "hot")
                    state = std::max(state, 2);
                else if (type == "passive")
                    state = std::max(state, 1);
            }
        } else if (entry.compare(0, 14, "cooling_device") == 0) {
            // A fan spinning up is normal; a processor being throttled is the machine getting warm.
            std::string type = sysfile::readTrimmed(folder + "/type").value_or("");
            // The last two are compared by prefix because such types can carry a number, as in
            // "thermal-cpufreq-0".
            bool throttles = type == "Processor" || type == "intel_powerclamp" ||
                             type.compare(0, 15, "thermal-cpufreq") == 0 ||
                             type.compare(0, 7, "cpufreq") == 0;
            if (throttles && sysfile::readInteger(folder + "/cur_state").value_or(0) > 0)
                state = std::max(state, 1);
        }
    }
    return state;
}

} // namespace quorvel
