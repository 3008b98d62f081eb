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
    if (name.compare(0, 4, "temp") != 0 || name.size() < 11 ||
        name.compare(name.size() - 6, 6, "_input") != 0)
        return {};
    return name.substr(0, name.size() - 6);
}

} // namespace

void TemperatureSensors::scan()
{
    sensors_.clear();
    std::string hwmon = sysfile::join(root_, "sys/class/hwmon");
    for (const std::string& chip : sysfile::list(hwmon)) {
        std::string folder = hwmon + "/" + chip;
        std::string chipName = sysfile::readTrimmed(folder + "/name").value_or(chip);
        for (const std::string& file : sysfile::list(folder)) {
            std::string prefix = temperaturePrefix(file);
            if (prefix.empty() || sensors_.size() >= static_cast<std::size_t>(maxSensors))
                continue;
            std::string label = sysfile::readTrimmed(folder + "/" + prefix + "_label").value_or(prefix);
            sensors_.push_back({folder + "/" + file, sensor_names::forHwmon(chipName, label)});
        }
    }
    if (!sensors_.empty())
        return;
    std::string thermal = sysfile::join(root_, "sys/class/thermal");
    for (const std::string& zone : sysfile::list(thermal)) {
        if (zone.compare(0, 12, "thermal_zone") != 0 ||
            sensors_.size() >= static_cast<std::size_t>(maxSensors))
            continue;
        std::string folder = thermal + "/" + zone;
        std::string type = sysfile::readTrimmed(folder + "/type").value_or(zone);
        sensors_.push_back({folder + "/temp", sensor_names::forThermalZone(type)});
    }
}

int TemperatureSensors::read(csi_temp* out, int capacity)
{
    if (out == nullptr || capacity <= 0)
        return 0;
    if (readsSinceScan_ < 0 || readsSinceScan_ >= rescanEvery - 1) {
        scan();
        readsSinceScan_ = 0;
    } else {
        ++readsSinceScan_;
    }
    int written = 0;
    for (const Sensor& sensor : sensors_) {
        if (written >= capacity)
            break;
        std::optional<long long> raw = sysfile::readInteger(sensor.file);
        if (!raw)
            continue; // many chips list inputs that answer ENODATA
        csi_temp& slot = out[written++];
        std::memset(&slot, 0, sizeof slot);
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
    sharedSensors() = std::make_unique<TemperatureSensors>(root);
}

} // namespace quorvel

extern "C" int csi_hid_temperatures(csi_temp* out, int capacity)
{
    auto& sensors = quorvel::sharedSensors();
    if (!sensors)
        sensors = std::make_unique<quorvel::TemperatureSensors>("/");
    return sensors->read(out, capacity);
}
