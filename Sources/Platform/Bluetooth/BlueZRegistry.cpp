/*
 * Collects battery levels of Bluetooth accessories and presents them as JSON dictionaries behind
 * the BluetoothRegistry interface. readBlueZBatteries opens a bus connection, asks BlueZ for its
 * whole object tree in one call and walks the nested reply with a forward-only cursor. Each
 * object's interfaces are merged into one BusDevice, and connected devices with a known percentage
 * become dictionaries once the bus is closed. The machine registry chooses between this query and
 * the power supply reader by service class, while the fixture registry answers from a parsed
 * document.
 */
#include "Platform/Bluetooth/BluetoothRegistry.hpp"
#include "Platform/SysFiles/SysFile.hpp"

#include <systemd/sd-bus.h>

namespace quorvel {

namespace {

constexpr uint64_t kCallTimeoutUsec = 2'000'000;

// Gathers one object's properties, which arrive spread over Device1 and Battery1. The strings are
// copies, since the text sd-bus hands out belongs to the reply message.
struct BusDevice {
    std::string address;
    std::string alias;
    std::string name;
    bool connected = false;
    // Empty until Battery1 reports a level, which keeps a reported 0 percent distinct from no
    // battery data.
    std::optional<int> percent;
};

// Reads the variant value of the current "sv" entry when its type is `type`, else skips it.
template <class T> bool readVariant(sd_bus_message* message, const char* type, T* out)
{
    char kind = 0;
    const char* contents = nullptr;
    // A variant of another type is still stepped over, so the caller can go on to the next
    // property; the "&& false" makes the result false even when the skip works.
    if (sd_bus_message_peek_type(message, &kind, &contents) < 0 || kind != 'v' || !contents ||
        std::string_view(contents) != type)
        return sd_bus_message_skip(message, "v") >= 0 && false;
    if (sd_bus_message_enter_container(message, 'v', type) < 0)
        return false;
    bool ok = sd_bus_message_read_basic(message, type[0], out) >= 0;
    sd_bus_message_exit_container(message);
    return ok;
}

// Runs once per interface of an object with the same device, adding to what earlier calls found.
// Expects the cursor at the interface's a{sv} array and leaves it just after that array on
// success.
bool readProperties(sd_bus_message* message, std::string_view interface, BusDevice& device)
{
    if (sd_bus_message_enter_container(message, 'a', "{sv}") < 0)
        return false;
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* property = nullptr;
        if (sd_bus_message_read_basic(message, 's', &property) < 0)
            return false;
        std::string_view key = property ? property : "";
        const char* text = nullptr;
        if (interface == "org.bluez.Device1" && (key == "Address" || key == "Alias" || key == "Name")) {
            if (readVariant(message, "s", &text) && text)
                (key == "Address" ? device.address : key == "Alias" ? device.alias : device.name) = text;
        } else if (interface == "org.bluez.Device1" && key == "Connected") {
            // sd-bus stores a D-Bus boolean as an int, so reading straight into a bool would write
            // past it.
            int connected = 0;
            if (readVariant(message, "b", &connected))
                device.connected = connected != 0;
        } else if (interface == "org.bluez.Battery1" && key == "Percentage") {
            uint8_t percent = 0;
            if (readVariant(message, "y", &percent))
                device.percent = percent;
        } else if (sd_bus_message_skip(message, "v") < 0) {
            return false;
        }
        sd_bus_message_exit_container(message);
    }
    return sd_bus_message_exit_container(message) >= 0;
}

// Returns a connection the caller must release, or nullptr. An empty address selects the system
// bus.
sd_bus* openBus(const std::string& address)
{
    sd_bus* bus = nullptr;
    if (address.empty())
        return sd_bus_open_system(&bus) >= 0 ? bus : nullptr;
    if (sd_bus_new(&bus) < 0)
        return nullptr;
    // Marking the connection as a bus client makes sd-bus perform the Hello handshake that a
    // message bus, unlike a direct peer, expects. It must be set before the start.
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        return nullptr;
    }
    return bus;
}

} // namespace

std::vector<json::Value> readBlueZBatteries(const std::string& busAddress)
{
    sd_bus* bus = openBus(busAddress);
    if (!bus)
        return {};
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::vector<BusDevice> devices;
    bool ok =
        sd_bus_message_new_method_call(bus, &call, "org.bluez", "/", "org.freedesktop.DBus.ObjectManager",
                                       "GetManagedObjects") >= 0 &&
        sd_bus_call(bus, call, kCallTimeoutUsec, &error, &reply) >= 0 &&
        sd_bus_message_enter_container(reply, 'a', "{oa{sa{sv}}}") >= 0;
    // Entering returns 0 at the end of the array, which ends the loop normally. Once ok turns
    // false the cursor position is no longer reliable, so the walk stops, but devices already
    // gathered are kept.
    while (ok && sd_bus_message_enter_container(reply, 'e', "oa{sa{sv}}") > 0) {
        const char* path = nullptr;
        BusDevice device;
        ok = sd_bus_message_read_basic(reply, 'o', &path) >= 0 &&
             sd_bus_message_enter_container(reply, 'a', "{sa{sv}}") >= 0;
        while (ok && sd_bus_message_enter_container(reply, 'e', "sa{sv}") > 0) {
            const char* interface = nullptr;
            ok = sd_bus_message_read_basic(reply, 's', &interface) >= 0 &&
                 readProperties(reply, interface ? interface : "", device) &&
                 sd_bus_message_exit_container(reply) >= 0;
        }
        // The first exit leaves the array of interfaces, the second the object's own entry, so the
        // cursor stands at the next object.
        ok = ok && sd_bus_message_exit_container(reply) >= 0 && sd_bus_message_exit_container(reply) >= 0;
        if (ok && device.connected && device.percent)
            devices.push_back(device);
    }
    // Reached on success and failure alike. call and reply may still be null here, which
    // sd_bus_message_unref accepts.
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    sd_bus_flush_close_unref(bus);

    std::vector<json::Value> services;
    for (const auto& device : devices) {
        json::Value service = json::Value::object();
        service["BatteryPercent"] = *device.percent;
        service["Transport"] = "Bluetooth";
        // The alias, which the user can set, wins over the device's own name; when both are empty
        // the key is left out.
        const std::string& product = device.alias.empty() ? device.name : device.alias;
        if (!product.empty())
            service["Product"] = json::validUtf8(product);
        if (!device.address.empty())
            service["DeviceAddress"] = device.address;
        services.push_back(std::move(service));
    }
    return services;
}

namespace {

class MachineBluetoothRegistry final : public BluetoothRegistry {
public:
    explicit MachineBluetoothRegistry(std::string root) : root_(std::move(root)) {}
    // Queries afresh on each call, so a BlueZ lookup can block while it waits for a reply. That
    // lookup uses the system bus and ignores root_, which applies just to power supplies.
    std::vector<json::Value> services(std::string_view serviceClass) const override
    {
        if (serviceClass == kBlueZDeviceClass)
            return readBlueZBatteries();
        if (serviceClass == kPowerSupplyClass)
            return readPowerSupplyBatteries(root_);
        return {};
    }

private:
    std::string root_;
};

class FixtureBluetoothRegistry final : public BluetoothRegistry {
public:
    explicit FixtureBluetoothRegistry(std::optional<json::Value> document) : document_(std::move(document)) {}
    std::vector<json::Value> services(std::string_view serviceClass) const override
    {
        // A missing document, an absent class and a value that is not an array all give an empty
        // result. Elements are passed on without checking their contents.
        const json::Value* list = document_ ? json::member(*document_, serviceClass) : nullptr;
        if (!list || !list->is_array())
            return {};
        return std::vector<json::Value>(list->begin(), list->end());
    }

private:
    std::optional<json::Value> document_;
};

} // namespace

std::unique_ptr<BluetoothRegistry> makeMachineBluetoothRegistry(std::string root)
{
    return std::make_unique<MachineBluetoothRegistry>(std::move(root));
}

std::unique_ptr<BluetoothRegistry> makeFixtureBluetoothRegistry(const std::string& path)
{
    // The file is read once, here, so later edits to it do not show up in the registry.
    std::optional<std::string> text = sysfile::readAll(path);
    return std::make_unique<FixtureBluetoothRegistry>(text ? json::parse(*text, json::Kind::object)
                                                           : std::nullopt);
}

} // namespace quorvel
