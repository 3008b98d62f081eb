#pragma once
// Heat and fans: the thermal state, the temperature sensors grouped into chip, power circuitry, SSD and
// battery, the fans and the whole-system power from the SMC keys (the hwmon backend on Linux).

#include "CSysInfo/CSysInfo.h"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/Model/HeatSample.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class HeatReader {
public:
    struct Sources {
        // Fills up to capacity readings, returns how many (csi_hid_temperatures' contract).
        std::function<int(csi_temp*, int)> temperatures;
        // A numeric SMC key.
        std::function<std::optional<double>(const std::string& key)> smcNumber;
        // The thermal state number 0…3.
        std::function<int()> thermalState;
        // The thermal state comes from a real source (thermal zones), not a default.
        std::function<bool()> thermalStatePresent;
        // The driver's name of fan i, when it gives one.
        std::function<std::optional<std::string>(int fan)> fanLabel = nullptr;
    };

    // Reads the sensors, the hwmon SMC backend and the thermal zones below `root`.
    explicit HeatReader(FeatureFlags& flags, const std::string& root = "/");
    HeatReader(FeatureFlags& flags, Sources sources);

    // One full read. Turns hidTemps off for the run when no sensor answers or every reading is outside
    // 0–130 °C.
    HeatSample read();
    // Only the thermal state (passes between full reads).
    ThermalLevel thermal() const;
    // The last full read got a temperature or the system's thermal level (a thermal zone). Fans and power alone
    // say nothing about how hot the machine is: without either, the thermal level is only its default.
    bool answered() const { return answered_; }

    // The temperature fields of a sample from raw readings (steps: range filter, groups, parts).
    static void applyTemperatures(const csi_temp* readings, int count, HeatSample& sample, bool& anyCounted);

private:
    FeatureFlags* flags_;
    Sources sources_;
    std::vector<csi_temp> buffer_;
    std::optional<int> fanCount_;
    bool answered_ = true;
};

} // namespace quorvel
