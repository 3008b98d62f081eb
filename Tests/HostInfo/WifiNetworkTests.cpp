// The Wi-Fi name reader against a private bus with a stand-in NetworkManager that answers property reads the
// way NetworkManager does: active connections, their type, name and devices, a device's access point and the
// access point's network name as bytes.
#include "Platform/HostInfo/WifiNetwork.hpp"

#include "Support/PrivateDBus.hpp"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {
namespace {

// Wraps the bytes in a type of their own, because the variant below already uses std::string for
// text and object paths and std::get must be able to tell the two apart.
struct Bytes {
    std::string value;
};
using Value = std::variant<std::string, std::vector<std::string>, Bytes>; // "s" or "o", "ao", "ay"
// The letter must agree with the alternative held in `value`: answer() picks its std::get by the
// letter, and a mismatch would throw inside a C callback.
struct Property {
    char type; // 's', 'o', 'A' (ao) or 'y' (ay)
    Value value;
};
// Path → property name → value: what the stand-in holds for one case.
using Objects = std::map<std::string, std::map<std::string, Property>>;
// The test sets this before each lookup and the bus callback loads it while the lookup waits for
// its replies, hence the atomic. It owns nothing, so the case it points to must outlive the
// lookup.
std::atomic<const Objects*> shownObjects{nullptr};

int answer(sd_bus_message* call, void*, sd_bus_error*)
{
    // Returning 0 tells sd-bus that this handler did not deal with the message.
    if (!sd_bus_message_is_method_call(call, "org.freedesktop.DBus.Properties", "Get"))
        return 0;
    const char* interface = nullptr;
    const char* name = nullptr;
    // The interface is read because it comes first in the message, but the lookup goes by object
    // path and property name alone.
    if (sd_bus_message_read(call, "ss", &interface, &name) < 0)
        return 0;
    const Objects* objects = shownObjects.load();
    auto object = objects->find(sd_bus_message_get_path(call));
    // This also answers for "/", the path that stands for no access point: the map has no such
    // object, so the caller gets an error.
    if (object == objects->end() || !object->second.count(name))
        return sd_bus_reply_method_errorf(call, "org.freedesktop.DBus.Error.UnknownProperty", "no %s", name);
    const Property& property = object->second.at(name);
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(call, &reply);
    switch (property.type) {
    case 's':
    case 'o': {
        // A variant is appended as a signature string followed by its value, so the single letter
        // is turned into a terminated string.
        const char type[] = {property.type, 0};
        sd_bus_message_append(reply, "v", type, std::get<std::string>(property.value).c_str());
        break;
    }
    case 'A':
        // The array sits inside the variant, so the containers are opened from the outside in and
        // closed in reverse. The signature given for each describes what it contains.
        sd_bus_message_open_container(reply, 'v', "ao");
        sd_bus_message_open_container(reply, 'a', "o");
        for (const std::string& path : std::get<std::vector<std::string>>(property.value))
            sd_bus_message_append(reply, "o", path.c_str());
        sd_bus_message_close_container(reply);
        sd_bus_message_close_container(reply);
        break;
    case 'y': {
        const std::string& bytes = std::get<Bytes>(property.value).value;
        sd_bus_message_open_container(reply, 'v', "ay");
        // Pointer and length are passed together, so an empty name or one with control bytes goes
        // through unchanged.
        sd_bus_message_append_array(reply, 'y', bytes.data(), bytes.size());
        sd_bus_message_close_container(reply);
        break;
    }
    }
    // With no bus given, sd-bus sends on the connection the reply was created for. The reference
    // held here is dropped afterwards whether or not sending worked.
    int sent = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return sent;
}

// The wired connection is listed first, so a reader that stopped at the first active connection
// would miss the Wi-Fi one. From there the name is reached through /ac/2, /dev/3, its access point
// and that object's Ssid.
Objects machine(const std::string& wifiType, const std::string& accessPoint, const std::string& ssid)
{
    return {
        {"/org/freedesktop/NetworkManager",
         {{"ActiveConnections", {'A', std::vector<std::string>{"/ac/1", "/ac/2"}}}}},
        {"/ac/1", {{"Type", {'s', std::string("802-3-ethernet")}}, {"Id", {'s', std::string("Wired")}}}},
        {"/ac/2",
         {{"Type", {'s', wifiType}},
          {"Id", {'s', std::string("Home connection")}},
          {"Devices", {'A', std::vector<std::string>{"/dev/3"}}}}},
        {"/dev/3", {{"ActiveAccessPoint", {'o', accessPoint}}}},
        {"/ap/7", {{"Ssid", {'y', Bytes{ssid}}}}},
    };
}

TEST(WifiNetwork, ReadsTheNetworkNameNetworkManagerGives)
{
    testing::PrivateDBus bus;
    if (!bus.start())
        GTEST_SKIP() << "no private bus: dbus-daemon is not installed";
    // A fallback on "/" also covers the paths below it, so one callback can answer for each object
    // in the map. The handler and the name are both in place before the bus is served.
    ASSERT_GE(sd_bus_add_fallback(bus.server(), nullptr, "/", answer, nullptr), 0);
    ASSERT_GE(sd_bus_request_name(bus.server(), "org.freedesktop.NetworkManager", 0), 0);

    struct Case {
        const char* label;
        Objects objects;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"the access point's name", machine("802-11-wireless", "/ap/7", "Flat 4"), "Flat 4"},
        {"no access point yet: the connection's name", machine("802-11-wireless", "/", "Flat 4"),
         "Home connection"},
        {"only a wired connection", machine("802-3-ethernet", "/ap/7", "Flat 4"), std::nullopt},
        {"a name with a control shows it as an escape", machine("802-11-wireless", "/ap/7", "Flat\x1b[2J"),
         "Flat\\x1b[2J"},
        {"an empty name: the connection's", machine("802-11-wireless", "/ap/7", ""), "Home connection"},
    };
    bus.serve();
    for (const Case& c : cases) {
        shownObjects = &c.objects;
        EXPECT_EQ(WifiNetwork::currentName(bus.address()), c.name) << c.label;
    }
    // `cases` ends with this test, so the global must not keep pointing into it.
    shownObjects = nullptr;
}

TEST(WifiNetwork, NothingWithoutNetworkManager)
{
    EXPECT_EQ(WifiNetwork::currentName("unix:path=/nonexistent/bus"), std::nullopt);
    testing::PrivateDBus bus;
    if (!bus.start())
        GTEST_SKIP() << "no private bus: dbus-daemon is not installed";
    EXPECT_EQ(WifiNetwork::currentName(bus.address()), std::nullopt) << "a bus where no one owns the name";
}

} // namespace
} // namespace quorvel
