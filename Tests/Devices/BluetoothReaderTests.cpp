/*
 * Checks how raw battery records become a sorted list of Bluetooth devices and then one headline
 * sentence. Records come from three places: built by hand, loaded from a JSON registry fixture, or
 * read from a sysfs fixture tree. All of them end up as BluetoothDevice values, whose ids, names,
 * kinds and levels are compared. Several checks index into the result, so they depend on the order
 * by rising level.
 */
#include "QuorvelCore/Devices/BluetoothReader.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Kind = BluetoothDevice::Kind;

const std::string kFixtures = std::string(QUORVEL_FIXTURES_DIR) + "/Devices";

// Makes one raw record. A null argument leaves its key out altogether instead of storing a null.
// The level is a JSON value so that text, flags and fractions can be passed as well.
json::Value service(json::Value percent, const char* product, const char* transport, const char* address,
                    const char* serial = nullptr)
{
    json::Value value = json::Value::object();
    value["BatteryPercent"] = std::move(percent);
    if (product)
        value["Product"] = product;
    if (transport)
        value["Transport"] = transport;
    if (address)
        value["DeviceAddress"] = address;
    if (serial)
        value["SerialNumber"] = serial;
    return value;
}

// Keeps the order of the devices, so comparing ids checks the sorting as well as which devices
// were kept.
std::vector<std::string> ids(const std::vector<BluetoothDevice>& devices)
{
    std::vector<std::string> found;
    for (const auto& device : devices)
        found.push_back(device.id);
    return found;
}

TEST(BluetoothReader, ParseKeepsOnlyBluetoothDevicesWithALevelAndAnIdentity)
{
    // Levels outside 0 to 100 are dropped, not clamped, and text or a flag is not taken for a
    // number. The transport matches in any case and with a suffix such as "LE". A record with no
    // address, serial or product has no identity and goes too.
    auto devices = BluetoothReader::parse({
        service(101, "Over", "Bluetooth", "01"),
        service(-1, "Under", "Bluetooth", "02"),
        service("50", "Text level", "Bluetooth", "03"),
        service(true, "Flag level", "Bluetooth", "04"),
        service(50, "Wired", "USB", "05"),
        service(50, "No transport", nullptr, "06"),
        service(50, nullptr, "bluetooth LE", nullptr, "SERIAL-7"),
        service(50, nullptr, "Bluetooth", nullptr),
        service(55.9, "Fractional", "BLUETOOTH", "09"),
        service(0, "Empty", "Bluetooth", "10"),
        service(100, "Full", "Bluetooth", "11"),
    });
    // Both ends of the range are kept, and the order is by level: 0, 50, 55, 100.
    EXPECT_EQ(ids(devices), (std::vector<std::string>{"10", "SERIAL-7", "09", "11"}));
    EXPECT_EQ(devices[1].name, "Bluetooth device");
    EXPECT_EQ(devices[1].kind, Kind::other);
    // The fraction is cut off, not rounded: 55.9 gives 55, not 56.
    EXPECT_EQ(devices[2].percent, 55);
}

TEST(BluetoothReader, IdentityFallsBackFromAddressToSerialToName)
{
    // The rising levels keep the sorted order the same as the input order. The last record has
    // both an address and a serial, and the address wins.
    auto devices = BluetoothReader::parse({
        service(30, "Named", "Bluetooth", nullptr, nullptr),
        service(40, "Serial", "Bluetooth", nullptr, "S1"),
        service(50, "Address", "Bluetooth", "AA", "S2"),
    });
    EXPECT_EQ(ids(devices), (std::vector<std::string>{"Named", "S1", "AA"}));
}

TEST(BluetoothReader, RegistryClassesAreSearchedInOrderAndTheLaterDuplicateWins)
{
    auto registry = makeFixtureBluetoothRegistry(kFixtures + "/bluetooth.json");
    auto devices = BluetoothReader::read(*registry);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "Slim Keyboard"); // trimmed
    EXPECT_EQ(devices[0].kind, Kind::keyboard);
    EXPECT_EQ(devices[1].id, "AA:BB:CC:DD:EE:FF");
    EXPECT_EQ(devices[1].name, "Travel Mouse");
    EXPECT_EQ(devices[1].percent, 64);
}

TEST(BluetoothReader, PowerSupplyBatteriesOfDevicesOnly)
{
    auto services = readPowerSupplyBatteries(kFixtures + "/sysfs");
    ASSERT_EQ(services.size(), 2u); // the machine's own battery (scope System) is left out
    EXPECT_EQ(json::string(services[0], "Transport"), "USB"); // its device link leads to a USB port
    EXPECT_EQ(json::string(services[1], "DeviceAddress"), "AA:BB:CC:00:11:22");
    EXPECT_EQ(json::string(services[1], "Transport"), "Bluetooth");
    // The USB record is still in the list at this point; parse is what drops it, taking two
    // records down to one.
    auto devices = BluetoothReader::parse(services);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].kind, Kind::trackpad);
    EXPECT_EQ(devices[0].percent, 42);
}

TEST(BluetoothReader, KindFromName)
{
    // Case is ignored and keyboard is tried before mouse, so the combo counts as a keyboard
    // although "Mouse" comes first in its name.
    const std::vector<std::pair<const char*, Kind>> cases = {
        {"Slim KEYBOARD", Kind::keyboard},
        {"Mouse and Keyboard Combo", Kind::keyboard},
        {"Travel Mouse", Kind::mouse},
        {"Magic Trackpad", Kind::trackpad},
        {"AirPods Pro", Kind::headphones},
        {"Studio Headphones", Kind::headphones},
        {"Beats Flex", Kind::headphones},
        {"Speaker", Kind::other},
        {"", Kind::other},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(BluetoothReader::kind(name), kind) << name;
}

TEST(BluetoothReader, SortAndHeadline)
{
    auto devices = BluetoothReader::parse({
        service(15, "B", "Bluetooth", "b"),
        service(80, "C", "Bluetooth", "c"),
        service(15, "A", "Bluetooth", "a"),
    });
    // The two devices at 15 percent come out as a, b although B was given first, so equal levels
    // do not keep their input order.
    EXPECT_EQ(ids(devices), (std::vector<std::string>{"a", "b", "c"}));
    // Only the two at 15 percent are counted; the one at 80 is not.
    EXPECT_EQ(BluetoothReader::headline(devices), "2 devices need charging soon.");

    auto one = [](int percent) {
        return BluetoothReader::parse({service(percent, "Pad", "Bluetooth", "p")});
    };
    // The limit is inclusive: 20 is low and 21 is not.
    EXPECT_EQ(BluetoothReader::headline(one(20)), "Your Pad needs charging soon.");
    EXPECT_EQ(BluetoothReader::headline(one(21)), "Your Pad has plenty of charge.");
    EXPECT_EQ(BluetoothReader::headline({}), "No connected device reports its battery.");
    auto two =
        BluetoothReader::parse({service(90, "X", "Bluetooth", "x"), service(50, "Y", "Bluetooth", "y")});
    EXPECT_EQ(BluetoothReader::headline(two), "Your devices have plenty of charge.");
    auto oneLow =
        BluetoothReader::parse({service(10, "X", "Bluetooth", "x"), service(50, "Y", "Bluetooth", "y")});
    // With a single low device among several, the sentence names that one instead of giving a
    // count.
    EXPECT_EQ(BluetoothReader::headline(oneLow), "Your X needs charging soon.");
}

} // namespace
} // namespace quorvel
