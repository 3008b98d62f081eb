#pragma once
// Where accessories that report a battery are found. Each service class yields one property dictionary per
// accessory with the keys "BatteryPercent", "Product", "Transport", "DeviceAddress" and "SerialNumber" (each
// only when known; values as the source gives them, so a reader must check their types).

#include "QuorvelShared/Json.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class BluetoothRegistry {
public:
    virtual ~BluetoothRegistry() = default;
    // The dictionaries of one service class; empty when the class is unknown or its source cannot be read.
    virtual std::vector<json::Value> services(std::string_view serviceClass) const = 0;
};

// The two classes of this machine, in the order they are searched.
inline constexpr std::string_view kBlueZDeviceClass = "org.bluez.Device1";
inline constexpr std::string_view kPowerSupplyClass = "power_supply";

// The real machine: connected BlueZ devices with a Battery1 interface on the system bus, and the HID
// batteries of /sys/class/power_supply below `root`.
std::unique_ptr<BluetoothRegistry> makeMachineBluetoothRegistry(std::string root = "/");

// The connected BlueZ devices with a battery, from org.bluez's object manager on the bus at `busAddress` (the
// system bus when empty). Empty when the bus or BlueZ does not answer within two seconds.
std::vector<json::Value> readBlueZBatteries(const std::string& busAddress = "");

// A JSON file {"<service class>": [ {dictionary}, ... ], ...}; an unreadable file gives no services.
std::unique_ptr<BluetoothRegistry> makeFixtureBluetoothRegistry(const std::string& path);

// The dictionaries of the battery supplies below `root` + "/sys/class/power_supply" that belong to a device
// (scope "Device"), not to the machine.
std::vector<json::Value> readPowerSupplyBatteries(const std::string& root);

} // namespace quorvel
