#pragma once
// What the Bluetooth screen says: the subtitle, the header and each device card. Qt-free.

#include "QuorvelApp/Design/Tone.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeaderContent.hpp"
#include "QuorvelCore/Devices/BluetoothDevice.hpp"

#include <string>
#include <vector>

namespace quorvel::bluetoothScreen {

std::string subtitle(const std::vector<BluetoothDevice>& devices);
PartHeaderContent header(const std::vector<BluetoothDevice>& devices, bool loaded);

struct DeviceCard {
    std::string symbol;
    std::string name;
    long long percent = 0;
    double meter = 0;
    // Green above 20 %, orange at 20 % and below.
    bool low = false;
    std::string word;
    Tone tone = Tone::ok;
    friend bool operator==(const DeviceCard&, const DeviceCard&) = default;
};
DeviceCard card(const BluetoothDevice& device);

std::string symbol(BluetoothDevice::Kind kind);

// Columns of the adaptive grid: as many as fit at 250 points or more with 14 points between them, at least
// one.
int columns(double width);

} // namespace quorvel::bluetoothScreen
