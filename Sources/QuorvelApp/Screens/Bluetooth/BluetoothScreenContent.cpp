/*
 * Derives the wording, symbols and tones of the Bluetooth screen from the device list, and the
 * column count from a width. Nothing is kept between calls. Header and cards both ask isLow() of
 * the device, so a card marked low goes with a warning in the header.
 */
#include "QuorvelApp/Screens/Bluetooth/BluetoothScreenContent.hpp"

#include "QuorvelCore/Devices/BluetoothReader.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::bluetoothScreen {

namespace {

constexpr double minimumColumn = 250;
// The grid widget has its own copy of this value for placing cards; change both together.
constexpr double gap = 14;

bool anyLow(const std::vector<BluetoothDevice>& devices)
{
    return std::any_of(devices.begin(), devices.end(),
                       [](const BluetoothDevice& device) { return device.isLow(); });
}

} // namespace

std::string subtitle(const std::vector<BluetoothDevice>& devices)
{
    if (devices.size() == 1)
        return tr("1 device");
    return trf("%lld devices", static_cast<long long>(devices.size()));
}

PartHeaderContent header(const std::vector<BluetoothDevice>& devices, bool loaded)
{
    PartHeaderContent content;
    const bool low = anyLow(devices);
    // One low device outweighs all charged ones. An empty list is muted, which also covers the
    // time before the first read.
    content.tone = low ? Tone::warn : (devices.empty() ? Tone::mute : Tone::ok);
    if (!loaded)
        content.status = tr("Looking");
    else if (low)
        content.status = tr("Low battery");
    else
        content.status = devices.empty() ? tr("Nothing to show") : tr("Charged");
    content.title = loaded ? BluetoothReader::headline(devices) : tr("Looking for your devices.");
    content.detail = devices.empty()
                         ? tr("Keyboards, mice and trackpads that tell macOS their battery level show up "
                              "here while they are connected.")
                         : tr("Read from what each device tells macOS. Quorvel doesn't connect to them.");
    return content;
}

std::string symbol(BluetoothDevice::Kind kind)
{
    switch (kind) {
    case BluetoothDevice::Kind::keyboard:
        return "keyboard";
    case BluetoothDevice::Kind::mouse:
        return "magicmouse";
    case BluetoothDevice::Kind::trackpad:
        return "rectangle.and.hand.point.up.left";
    case BluetoothDevice::Kind::headphones:
        return "headphones";
    // Leaves the switch for the general symbol, which also catches a value outside the enum.
    case BluetoothDevice::Kind::other:
        break;
    }
    return "dot.radiowaves.left.and.right";
}

DeviceCard card(const BluetoothDevice& device)
{
    DeviceCard made;
    made.symbol = symbol(device.kind);
    made.name = device.name;
    made.percent = device.percent;
    // Just the meter is clamped; the number on the card stays as reported.
    made.meter = std::clamp(device.percent / 100.0, 0.0, 1.0);
    made.low = device.isLow();
    made.word = made.low ? tr("Charge it soon") : tr("Fine");
    made.tone = made.low ? Tone::warn : Tone::ok;
    return made;
}

int columns(double width)
{
    // Written as a negation so that NaN lands here too, before the cast to int.
    if (!(width > 0))
        return 1;
    // n columns need n * 250 + (n - 1) * 14, so one added gap makes it n * 264. A width of 514
    // gives 528 / 264 = 2, and 513 still gives 1.
    return std::max(1, static_cast<int>(std::floor((width + gap) / (minimumColumn + gap))));
}

} // namespace quorvel::bluetoothScreen
