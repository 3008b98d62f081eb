/*
 * Builds a list of battery readings for attached devices from the kernel's power supply folder. It
 * collects and sorts the entry names, then reads small one-line files from each entry. An entry
 * without device scope or a usable capacity is dropped, while a missing model name, serial number
 * or address just leaves that key out.
 */
#include "Platform/Bluetooth/BluetoothRegistry.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <optional>

namespace quorvel {

namespace {

std::optional<std::string> readLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    // A missing or empty file gives none, but a file with a blank first line gives an empty
    // string, so callers test for both.
    if (!in || !std::getline(in, line))
        return std::nullopt;
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

bool isHex(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The Bluetooth address a HID battery's name carries ("hid-aa:bb:cc:dd:ee:ff-battery"), upper-cased.
std::optional<std::string> addressInName(const std::string& name)
{
    // Slides a 17-character window over the name; in it, offsets 2, 5, 8, 11 and 14 must be
    // colons. In "hid-aa:bb:cc:dd:ee:ff-battery" the match starts at 4.
    for (size_t start = 0; start + 17 <= name.size(); ++start) {
        bool matches = true;
        for (size_t i = 0; i < 17 && matches; ++i)
            matches = (i % 3 == 2) ? name[start + i] == ':' : isHex(name[start + i]);
        if (matches) {
            std::string address = name.substr(start, 17);
            std::transform(address.begin(), address.end(), address.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            return address;
        }
    }
    return std::nullopt;
}

bool isBluetoothDevice(const std::string& entry, const std::string& name)
{
    char resolved[PATH_MAX];
    // The resolved device link decides whenever it exists; the name is consulted only when the
    // link cannot be resolved.
    if (realpath((entry + "/device").c_str(), resolved))
        return std::string_view(resolved).find("/bluetooth/") != std::string_view::npos;
    return addressInName(name).has_value();
}

} // namespace

std::vector<json::Value> readPowerSupplyBatteries(const std::string& root)
{
    const std::string folder = (root == "/" ? std::string() : root) + "/sys/class/power_supply";
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    // readdir promises no order, so sorting keeps the result stable between calls.
    std::sort(names.begin(), names.end());

    std::vector<json::Value> services;
    for (const auto& name : names) {
        const std::string entry = folder + "/" + name;
        if (readLine(entry + "/scope") != "Device")
            continue; // the machine's own battery and chargers
        auto capacity = readLine(entry + "/capacity");
        if (!capacity || capacity->empty())
            continue;
        char* end = nullptr;
        long percent = std::strtol(capacity->c_str(), &end, 10);
        // Text after the digits, as in "80%", rejects the entry.
        if (*end != '\0')
            continue;
        json::Value service = json::Value::object();
        service["BatteryPercent"] = percent;
        service["Transport"] = isBluetoothDevice(entry, name) ? "Bluetooth" : "USB";
        if (auto product = readLine(entry + "/model_name"); product && !product->empty())
            service["Product"] = json::validUtf8(*product);
        if (auto address = addressInName(name))
            service["DeviceAddress"] = *address;
        if (auto serial = readLine(entry + "/serial_number"); serial && !serial->empty())
            service["SerialNumber"] = json::validUtf8(*serial);
        services.push_back(std::move(service));
    }
    return services;
}

} // namespace quorvel
