#pragma once
// Lists the Bluetooth accessories that report a battery and writes the battery headline of the Bluetooth
// screen. Reading blocks briefly on the system bus and sysfs; callers run it off the main thread.

#include "Platform/Bluetooth/BluetoothRegistry.hpp"
#include "QuorvelCore/Devices/BluetoothDevice.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class BluetoothReader {
public:
    // The registry classes searched, in order; a device both report is listed with the later one's values.
    static constexpr std::array<std::string_view, 2> classes{kBlueZDeviceClass, kPowerSupplyClass};

    // The connected devices of this machine that report a battery, sorted as parse() sorts.
    static std::vector<BluetoothDevice> read();
    static std::vector<BluetoothDevice> read(const BluetoothRegistry& registry);

    // Devices from property dictionaries: level 0–100, Bluetooth transport, an identity; one per identity
    // (the last wins); sorted by percent, then name.
    static std::vector<BluetoothDevice> parse(const std::vector<json::Value>& services);

    static BluetoothDevice::Kind kind(std::string_view productName);

    static std::string headline(const std::vector<BluetoothDevice>& devices);
};

} // namespace quorvel
