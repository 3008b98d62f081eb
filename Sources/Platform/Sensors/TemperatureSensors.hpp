#pragma once
// The machine's temperature sensors: every hwmon tempN_input (millidegrees), or the thermal zones when no
// hwmon chip reports a temperature. The list of sensor files is found once and refreshed every 60 reads, as
// sensors rarely come and go; each read opens only the value files.

#include "CSysInfo/CSysInfo.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class TemperatureSensors {
public:
    static constexpr int maxSensors = 256;
    static constexpr int rescanEvery = 60;

    explicit TemperatureSensors(std::string root = "/") : root_(std::move(root)) {}

    // Fills at most `capacity` readings (name translated to its family, degrees Celsius, no range test);
    // returns how many. 0 when no sensor answered.
    int read(csi_temp* out, int capacity);
    // Whether some sensor reads at or above the critical limit its chip names (hwmon tempN_crit, a thermal
    // zone's critical trip point). Sensors that name none never count.
    bool anyAtCritical();

private:
    struct Sensor {
        std::string file;
        std::string name;
        double scale = 0.001;
        std::optional<double> criticalCelsius;
    };
    void scan();
    void rescanWhenDue();

    std::string root_;
    std::vector<Sensor> sensors_;
    int readsSinceScan_ = -1;
};

// The sensors behind csi_hid_temperatures; "/" until a tool points it at a fixture tree.
void setSharedSensorRoot(const std::string& root);
// anyAtCritical of those sensors.
bool sharedSensorsAtCritical();

} // namespace quorvel
