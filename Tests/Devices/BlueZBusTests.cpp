// The BlueZ reader against a private bus: a dbus-daemon started for the test and a stand-in org.bluez that
// answers GetManagedObjects the way BlueZ does.

#include "Platform/Bluetooth/BluetoothRegistry.hpp"

#include "Support/PrivateDBus.hpp"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <string>

namespace quorvel {
namespace {

// One property of the reply: name, D-Bus type and a writer of its value.
void appendString(sd_bus_message* m, const char* name, const char* value)
{
    // The caller must have an "a{sv}" array open, since this adds one entry to it. Appending with
    // "v" and "s" opens and closes the variant by itself, so only the entry is closed by hand.
    sd_bus_message_open_container(m, 'e', "sv");
    sd_bus_message_append(m, "s", name);
    sd_bus_message_append(m, "v", "s", value);
    sd_bus_message_close_container(m);
}

void appendBoolean(sd_bus_message* m, const char* name, bool value)
{
    sd_bus_message_open_container(m, 'e', "sv");
    sd_bus_message_append(m, "s", name);
    // sd-bus reads a "b" argument as an int, hence the explicit 1 or 0.
    sd_bus_message_append(m, "v", "b", value ? 1 : 0);
    sd_bus_message_close_container(m);
}

struct FakeDevice {
    const char* path;
    const char* address;
    const char* alias; // nullptr: no Alias property
    const char* name;
    bool connected;
    int battery; // -1: no Battery1 interface
};

// Builds the whole reply by hand as nested dictionaries: object path to interfaces, interface name
// to properties, property name to variant. Each container must be closed before its parent,
// innermost first, or the message does not match its signature. The result is that of the send, so
// a failed send comes back as a negative value.
int getManagedObjects(sd_bus_message* call, void*, sd_bus_error*)
{
    // Each row covers one case: alias and name together, a battery but no connection, a connection
    // but no battery, and a name without an alias. Only the first and last should reach the
    // reader's result.
    static const FakeDevice devices[] = {
        {"/org/bluez/hci0/dev_11", "11:22:33:44:55:66", "Slim Keyboard", "KB-100", true, 15},
        {"/org/bluez/hci0/dev_22", "22:22:22:22:22:22", "Far Away Mouse", nullptr, false, 50},
        {"/org/bluez/hci0/dev_33", "33:33:33:33:33:33", "Speaker", nullptr, true, -1},
        {"/org/bluez/hci0/dev_44", "44:44:44:44:44:44", nullptr, "Studio Headphones", true, 80},
    };
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(call, &reply);
    sd_bus_message_open_container(reply, 'a', "{oa{sa{sv}}}");
    // The adapter: another interface with properties of other types, which the reader must step over.
    sd_bus_message_open_container(reply, 'e', "oa{sa{sv}}");
    sd_bus_message_append(reply, "o", "/org/bluez/hci0");
    sd_bus_message_open_container(reply, 'a', "{sa{sv}}");
    sd_bus_message_open_container(reply, 'e', "sa{sv}");
    sd_bus_message_append(reply, "s", "org.bluez.Adapter1");
    sd_bus_message_open_container(reply, 'a', "{sv}");
    appendString(reply, "Address", "00:00:00:00:00:01");
    appendBoolean(reply, "Powered", true);
    // The four closes end, in turn, the property array, the Adapter1 entry, the interface array
    // and the adapter's object entry. The outer array stays open for the devices.
    sd_bus_message_close_container(reply);
    sd_bus_message_close_container(reply);
    sd_bus_message_close_container(reply);
    sd_bus_message_close_container(reply);
    for (const auto& device : devices) {
        sd_bus_message_open_container(reply, 'e', "oa{sa{sv}}");
        sd_bus_message_append(reply, "o", device.path);
        sd_bus_message_open_container(reply, 'a', "{sa{sv}}");
        sd_bus_message_open_container(reply, 'e', "sa{sv}");
        sd_bus_message_append(reply, "s", "org.bluez.Device1");
        sd_bus_message_open_container(reply, 'a', "{sv}");
        appendString(reply, "Address", device.address);
        if (device.alias)
            appendString(reply, "Alias", device.alias);
        if (device.name)
            appendString(reply, "Name", device.name);
        // An array of strings and then a signed 16-bit number stand before Connected, so a reader
        // that fails to skip a value of another type never gets to it. The 2 is the number of
        // strings that follow.
        sd_bus_message_open_container(reply, 'e', "sv");
        sd_bus_message_append(reply, "s", "UUIDs");
        sd_bus_message_append(reply, "v", "as", 2, "0000110b-0000-1000-8000-00805f9b34fb", "x");
        sd_bus_message_close_container(reply);
        sd_bus_message_open_container(reply, 'e', "sv");
        sd_bus_message_append(reply, "s", "RSSI");
        sd_bus_message_append(reply, "v", "n", -40);
        sd_bus_message_close_container(reply);
        appendBoolean(reply, "Connected", device.connected);
        // Ends the properties and the Device1 entry but leaves the interface array open, because
        // the battery is a second interface of the same object. The reader has to join values from
        // both.
        sd_bus_message_close_container(reply);
        sd_bus_message_close_container(reply);
        // A level of 0 would still be sent; only a negative one leaves the interface out.
        if (device.battery >= 0) {
            sd_bus_message_open_container(reply, 'e', "sa{sv}");
            sd_bus_message_append(reply, "s", "org.bluez.Battery1");
            sd_bus_message_open_container(reply, 'a', "{sv}");
            sd_bus_message_open_container(reply, 'e', "sv");
            sd_bus_message_append(reply, "s", "Percentage");
            // "y" is a single unsigned byte, so the int is narrowed first.
            sd_bus_message_append(reply, "v", "y", static_cast<uint8_t>(device.battery));
            sd_bus_message_close_container(reply);
            sd_bus_message_close_container(reply);
            sd_bus_message_close_container(reply);
        }
        sd_bus_message_close_container(reply);
        sd_bus_message_close_container(reply);
    }
    sd_bus_message_close_container(reply);
    // With a null bus, the message goes out on the connection it was created for, which is the one
    // the call came in on. Sending does not take over our reference, so it is released afterwards.
    int result = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return result;
}

// sd-bus keeps the object-manager interface for itself, so the stand-in answers the raw call on "/".
int onRootObject(sd_bus_message* call, void* data, sd_bus_error* error)
{
    // Returning 0 tells sd-bus that the message was not handled here, so other calls on "/" go on
    // to its own handling.
    if (!sd_bus_message_is_method_call(call, "org.freedesktop.DBus.ObjectManager", "GetManagedObjects"))
        return 0;
    return getManagedObjects(call, data, error);
}

class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so it never sees an empty
        // address.
        if (!bus.start())
            GTEST_SKIP() << "no private bus: dbus-daemon is not installed";
        address = bus.address();
        // The object is added before the name is claimed, so org.bluez is never on the bus without
        // something to answer at "/". With no slot asked for, the object lives as long as the
        // connection.
        ASSERT_GE(sd_bus_add_object(bus.server(), nullptr, "/", onRootObject, nullptr), 0);
        ASSERT_GE(sd_bus_request_name(bus.server(), "org.bluez", 0), 0);
        bus.serve();
    }

    testing::PrivateDBus bus;
    std::string address;
};

TEST_F(PrivateBus, ConnectedDevicesWithABatteryBecomeDictionaries)
{
    auto services = readBlueZBatteries(address);
    // Of the four devices, the mouse is not connected and the speaker has no battery, which leaves
    // the first and the fourth in the order of the reply.
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0],
              json::Value({{"BatteryPercent", 15},
                           {"Product", "Slim Keyboard"}, // the alias the user gave wins over the name
                           {"Transport", "Bluetooth"},
                           {"DeviceAddress", "11:22:33:44:55:66"}}));
    EXPECT_EQ(json::string(services[1], "Product"), "Studio Headphones");
    EXPECT_EQ(json::integer<int>(services[1], "BatteryPercent"), 80);
}

// This does not use the fixture, so it also runs where dbus-daemon is absent. A failed connection
// must give an empty list, not an error.
TEST(BlueZWithoutABus, GivesNothing)
{
    EXPECT_TRUE(readBlueZBatteries("unix:path=/nonexistent/bus").empty());
}

} // namespace
} // namespace quorvel
