#pragma once
// The machine's own battery from /sys/class/power_supply: the first supply of type Battery that powers the
// machine (not a device's battery, such as a mouse) and is present.

#include "QuorvelCore/Model/BatterySample.hpp"

#include <optional>
#include <string>

namespace quorvel {

class BatteryReader {
public:
    // None without a battery.
    static std::optional<BatterySample> read(const std::string& root = "/");
    // True when the machine has such a battery.
    static bool installed(const std::string& root = "/");
};

} // namespace quorvel
