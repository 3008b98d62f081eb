/*
 * Builds a list of sensor files with their names and critical limits, then reads the values from
 * it on demand. read() and anyAtCritical() both go through rescanWhenDue(), so they share one list
 * and one counter. A sensor that fails to answer is skipped but stays listed. The C function and
 * sharedSensorsAtCritical() use the same process-wide object, created over "/" at first use.
 */
#include "Platform/Sensors/TemperatureSensors.hpp"

#include "Platform/Sensors/SensorNames.hpp"
#include "Platform/SysFiles/SysFile.hpp"

#include <cstdio>
#include <cstring>
#include <memory>

namespace quorvel {
namespace {

// "temp3_input" → "temp3"; empty when the name is not a temperature input.
std::string temperaturePrefix(const std::string& name)
{
    // "temp" and "_input" take 10 characters, so 11 demands at least one between them.
    if (name.compare(0, 4, "temp") != 0 || name.size() < 11 ||
        name.compare(name.size() - 6, 6, "_input") != 0)
        return {};
    return name.substr(0, name.size() - 6);
}

// A limit in millidegrees, as hwmon and the thermal zones write them; absent when unreadable or not above 0.
std::optional<double> limitCelsius(const std::string& file)
{
    std::optional<long long> raw = sysfile::readInteger(file);
    if (!raw || *raw <= 0)
        return std::nullopt;
    return static_cast<double>(*raw) * 0.001;
}

// The critical trip point of a thermal zone, if it has one.
std::optional<double> zoneCriticalCelsius(const std::string& folder)
{
    for (const std::string& file : sysfile::list(folder)) {
        // The minimum of 16 keeps the 11-character start and the 5-character end from overlapping,
        // as they would in "trip_point_type".
        if (file.compare(0, 11, "trip_point_") != 0 || file.size() < 16 ||
            file.compare(file.size() - 5, 5, "_type") != 0)
            continue;
        // The first critical trip ends the search, even when its limit is unreadable and the zone
        // ends up with none.
        if (sysfile::readTrimmed(folder + "/" + file) == "critical")
            return limitCelsius(folder + "/" + file.substr(0, file.size() - 5) + "_temp");
    }
    return std::nullopt;
}

} // namespace

void TemperatureSensors::scan()
{
    sensors_.clear();
    std::string hwmon = sysfile::join(root_, "sys/class/hwmon");
    for (const std::string& chip : sysfile::list(hwmon)) {
        std::string folder = hwmon + "/" + chip;
        // Without a readable name file the folder's own name stands in, which seldom matches a
        // family.
        std::string chipName = sysfile::readTrimmed(folder + "/name").value_or(chip);
        for (const std::string& file : sysfile::list(folder)) {
            std::string prefix = temperaturePrefix(file);
            if (prefix.empty() || sensors_.size() >= static_cast<std::size_t>(maxSensors))
                continue;
            // A chip may give an input no label; the prefix, such as "temp3", then keeps its
            // sensors apart.
            std::string label = sysfile::readTrimmed(folder + "/" + prefix + "_label").value_or(prefix);
            sensors_.push_back({folder + "/" + file, sensor_names::forHwmon(chipName, label), 0.001,
                                limitCelsius(folder + "/" + prefix + "_crit")});
        }
    }
    // Zones are a fallback for when hwmon listed no input at all; using both could report the same
    // sensor twice.
    if (!sensors_.empty())
        return;
    std::string thermal = sysfile::join(root_, "sys/class/thermal");
    for (const std::string& zone : sysfile::list(thermal)) {
        if (zone.compare(0, 12, "thermal_zone") != 0 ||
            sensors_.size() >= static_cast<std::size_t>(maxSensors))
            continue;
        std::string folder = thermal + "/" + zone;
        std::string type = sysfile::readTrimmed(folder + "/type").value_or(zone);
        sensors_.push_back(
            {folder + "/temp", sensor_names::forThermalZone(type), 0.001, zoneCriticalCelsius(folder)});
    }
}

void TemperatureSensors::rescanWhenDue()
{
    // The initial -1 forces a scan on the first call. A scan resets the counter to 0, the next 59
    // calls raise it to 59, and the call after that scans again, so calls 1 and 61 scan.
    if (readsSinceScan_ < 0 || readsSinceScan_ >= rescanEvery - 1) {
        scan();
        readsSinceScan_ = 0;
    } else {
        ++readsSinceScan_;
    }
}

bool TemperatureSensors::anyAtCritical()
{
    rescanWhenDue();
    for (const Sensor& sensor : sensors_) {
        // Tested before the file is opened, so sensors without a limit cost no read.
        if (!sensor.criticalCelsius)
            continue;
        std::optional<long long> raw = sysfile::readInteger(sensor.file);
        // Reading and limit are scaled by the same 0.001, so equal raw values compare as equal:
        // 100000 against a limit of 100000 counts as critical.
        if (raw && static_cast<double>(*raw) * sensor.scale >= *sensor.criticalCelsius)
            return true;
    }
    return false;
}

int TemperatureSensors::read(csi_temp* out, int capacity)
{
    // Returns ahead of the rescan, so a call with no room for output doesn't advance the counter.
    if (out == nullptr || capacity <= 0)
        return 0;
    rescanWhenDue();
    int written = 0;
    for (const Sensor& sensor : sensors_) {
        if (written >= capacity)
            break;
        std::optional<long long> raw = sysfile::readInteger(sensor.file);
        if (!raw)
            continue; // many chips list inputs that answer ENODATA
        // The slot is claimed after a successful read, which leaves no gaps in the output.
        csi_temp& slot = out[written++];
        std::memset(&slot, 0, sizeof slot);
        // A name too long for the field is cut and still null-terminated.
        std::snprintf(slot.name, sizeof slot.name, "%s", sensor.name.c_str());
        slot.celsius = static_cast<double>(*raw) * sensor.scale;
    }
    return written;
}

namespace {

std::unique_ptr<TemperatureSensors>& sharedSensors()
{
    static std::unique_ptr<TemperatureSensors> sensors;
    return sensors;
}

} // namespace

void setSharedSensorRoot(const std::string& root)
{
    // The new object starts with an empty list and a counter of -1, so nothing found under the old
    // root survives.
    sharedSensors() = std::make_unique<TemperatureSensors>(root);
}

bool sharedSensorsAtCritical()
{
    auto& sensors = sharedSensors();
    if (!sensors)
        sensors = std::make_unique<TemperatureSensors>("/");
    return sensors->anyAtCritical();
}

} // namespace quorvel

extern "C" int csi_hid_temperatures(csi_temp* out, int capacity)
{
    auto& sensors = quorvel::sharedSensors();
    if (!sensors)
        sensors = std::make_unique<quorvel::TemperatureSensors>("/");
    return sensors->read(out, capacity);
}
