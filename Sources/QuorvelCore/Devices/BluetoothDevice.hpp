#pragma once
// One Bluetooth accessory that reports its battery level.

#include "QuorvelCore/Model/RawValue.hpp"

#include <string>

namespace quorvel {

struct BluetoothDevice {
    enum class Kind { keyboard, mouse, trackpad, headphones, other };

    // The Bluetooth address, else the serial number, else the product name.
    std::string id;
    std::string name;
    Kind kind = Kind::other;
    // Battery level, 0 to 100.
    int percent = 0;

    bool isLow() const { return percent <= 20; }

    friend bool operator==(const BluetoothDevice&, const BluetoothDevice&) = default;
};

template <> struct RawValues<BluetoothDevice::Kind> {
    static constexpr std::array<std::pair<BluetoothDevice::Kind, std::string_view>, 5> table{{
        {BluetoothDevice::Kind::keyboard, "keyboard"},
        {BluetoothDevice::Kind::mouse, "mouse"},
        {BluetoothDevice::Kind::trackpad, "trackpad"},
        {BluetoothDevice::Kind::headphones, "headphones"},
        {BluetoothDevice::Kind::other, "other"},
    }};
};

} // namespace quorvel
