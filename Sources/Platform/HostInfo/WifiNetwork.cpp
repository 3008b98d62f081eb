/*
 * Finds the name of the Wi-Fi network in use by asking NetworkManager over D-Bus. From the active
 * connections it follows each wireless one to its devices and their active access point, and takes
 * the first network name that can be shown. A connection whose access points give no name falls
 * back to its own id before the next connection is tried. A failed call yields an absent value or
 * an empty list, so the search simply goes on. Reply memory belongs to sd-bus, so text is copied
 * out before a reply is released.
 */
#include "Platform/HostInfo/WifiNetwork.hpp"

#include "QuorvelShared/TextParsing.hpp"
#include "QuorvelShared/VisibleText.hpp"

#include <systemd/sd-bus.h>

#include <cstdlib>
#include <vector>

namespace quorvel::WifiNetwork {

namespace {

constexpr const char* service = "org.freedesktop.NetworkManager";
constexpr const char* wirelessType = "802-11-wireless";
// A network name is at most 32 bytes; a connection's own name is the user's, kept to a line.
constexpr std::size_t longestName = 64;
// Enough for any real machine; a flood of objects is not walked.
constexpr std::size_t mostObjects = 32;

// A name as one line of plain text: controls and reordering characters written as escapes.
std::optional<std::string> shown(std::string_view raw)
{
    // Measured on the raw bytes, because escaping can lengthen the text; a name of 65 bytes is
    // refused, not shortened.
    if (raw.size() > longestName)
        return std::nullopt;
    std::string text = VisibleText::escaped(raw);
    std::string_view trimmed = TextParsing::trimmed(text);
    if (trimmed.empty())
        return std::nullopt;
    return std::string(trimmed);
}

std::optional<std::string> stringProperty(sd_bus* bus, const std::string& path, const char* interface,
                                          const char* name)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    char* value = nullptr;
    std::optional<std::string> text;
    if (sd_bus_get_property_string(bus, service, path.c_str(), interface, name, &error, &value) >= 0 && value)
        text = value;
    free(value);
    sd_bus_error_free(&error);
    return text;
}

// An object-path property ("o") or a list of them ("ao"); the root path "/" means none.
std::vector<std::string> pathsProperty(sd_bus* bus, const std::string& path, const char* interface,
                                       const char* name, bool list)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::vector<std::string> paths;
    const char* type = list ? "ao" : "o";
    // sd_bus_get_property leaves the reply inside its variant.
    if (sd_bus_get_property(bus, service, path.c_str(), interface, name, &error, &reply, type) >= 0 &&
        (!list || sd_bus_message_enter_container(reply, 'a', "o") >= 0)) {
        const char* item = nullptr;
        // The limit is tested before each read, so a list of 40 paths gives the first 32.
        while (paths.size() < mostObjects && sd_bus_message_read(reply, "o", &item) > 0 && item) {
            if (std::string_view(item) != "/")
                paths.emplace_back(item);
            if (!list)
                break;
        }
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return paths;
}

std::optional<std::string> accessPointName(sd_bus* bus, const std::string& accessPoint)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::optional<std::string> name;
    if (sd_bus_get_property(bus, service, accessPoint.c_str(), "org.freedesktop.NetworkManager.AccessPoint", "Ssid",
                            &error, &reply, "ay") >= 0) {
        const void* bytes = nullptr;
        std::size_t size = 0;
        // An SSID is a run of bytes with no terminator, so the length must come with it; it may
        // even contain zero bytes.
        if (sd_bus_message_read_array(reply, 'y', &bytes, &size) >= 0 && bytes)
            name = shown(std::string_view(static_cast<const char*>(bytes), size));
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return name;
}

std::optional<std::string> nameOn(sd_bus* bus)
{
    const char* active = "org.freedesktop.NetworkManager.Connection.Active";
    for (const std::string& connection :
         pathsProperty(bus, "/org/freedesktop/NetworkManager", service, "ActiveConnections", true)) {
        // An unreadable type is an absent value, which differs from any string, so that connection
        // is skipped too.
        if (stringProperty(bus, connection, active, "Type") != wirelessType)
            continue;
        for (const std::string& device : pathsProperty(bus, connection, active, "Devices", true))
            for (const std::string& point : pathsProperty(
                     bus, device, "org.freedesktop.NetworkManager.Device.Wireless", "ActiveAccessPoint", false))
                if (std::optional<std::string> name = accessPointName(bus, point))
                    return name;
        if (std::optional<std::string> id = stringProperty(bus, connection, active, "Id"))
            if (std::optional<std::string> name = shown(*id))
                return name;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> currentName(const std::optional<std::string>& busAddress)
{
    sd_bus* bus = nullptr;
    // Stays negative if any setup step fails, which keeps the lookup from using a connection that
    // was never started.
    int opened = -1;
    if (busAddress) {
        // A connection built by hand must be marked as a bus client, so that starting it performs
        // the Hello exchange a message bus requires.
        if (sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, busAddress->c_str()) >= 0 &&
            sd_bus_set_bus_client(bus, 1) >= 0)
            opened = sd_bus_start(bus);
    } else {
        opened = sd_bus_open_system(&bus);
    }
    std::optional<std::string> name;
    if (opened >= 0) {
        sd_bus_set_method_call_timeout(bus, 1'000'000);
        name = nameOn(bus);
    }
    // Runs on failure as well: setup can leave an allocated but unstarted bus, and null is
    // accepted.
    sd_bus_flush_close_unref(bus);
    return name;
}

} // namespace quorvel::WifiNetwork
