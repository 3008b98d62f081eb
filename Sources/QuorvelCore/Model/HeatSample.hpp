#pragma once
// Heat and fans.

#include "QuorvelCore/Model/FanSample.hpp"
#include "QuorvelCore/Model/SensorPart.hpp"
#include "QuorvelCore/Model/ThermalLevel.hpp"

#include <optional>
#include <vector>

namespace quorvel {

struct HeatSample {
    ThermalLevel thermal = ThermalLevel::nominal;
    // None when no chip sensor answered.
    std::optional<double> cpuCelsius;
    // Sensors that gave a usable reading.
    int sensorCount = 0;
    // In the fans' own order; empty without fans or when they cannot be read.
    std::vector<FanSample> fans;
    std::optional<double> systemWatts;
    std::vector<SensorPart> parts;

    // The fan with the highest speed; on equal speeds the earlier fan.
    std::optional<FanSample> fastestFan() const
    {
        std::optional<FanSample> fastest;
        for (const FanSample& fan : fans)
            if (!fastest || fan.rpm > fastest->rpm)
                fastest = fan;
        return fastest;
    }

    friend bool operator==(const HeatSample&, const HeatSample&) = default;
};

} // namespace quorvel
