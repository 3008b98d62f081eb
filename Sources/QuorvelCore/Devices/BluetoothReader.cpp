/*
 * Turns registry property dictionaries into a sorted list of Bluetooth devices with their battery
 * levels, and into one sentence about their charge. read() collects the services that carry a
 * battery level from each registry class, and parse() drops unusable ones, merges those with the
 * same identity and sorts the rest. headline() works from a finished list. No readings are kept
 * between calls.
 */
#include "QuorvelCore/Devices/BluetoothReader.hpp"

#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace quorvel {

namespace {

using TextParsing::lowercased;

std::string trimmed(std::string_view text)
{
    // The parameter is unsigned because std::isspace is undefined for negative char values, which
    // UTF-8 bytes can be.
    auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::optional<int> batteryPercent(const json::Value& service)
{
    const json::Value* value = json::member(service, "BatteryPercent");
    if (!value || !value->is_number())
        return std::nullopt;
    double number = value->get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    // Truncation comes before the range test, so 100.9 counts as 100 and 101 is refused. NaN has
    // to be gone by here: it would pass both comparisons.
    double whole = std::trunc(number);
    if (whole < 0 || whole > 100)
        return std::nullopt;
    return static_cast<int>(whole);
}

} // namespace

std::vector<BluetoothDevice> BluetoothReader::read()
{
    return read(*makeMachineBluetoothRegistry());
}

std::vector<BluetoothDevice> BluetoothReader::read(const BluetoothRegistry& registry)
{
    std::vector<json::Value> found;
    for (auto serviceClass : classes)
        for (auto& service : registry.services(serviceClass))
            if (json::has(service, "BatteryPercent"))
                found.push_back(std::move(service));
    return parse(found);
}

std::vector<BluetoothDevice> BluetoothReader::parse(const std::vector<json::Value>& services)
{
    std::map<std::string, BluetoothDevice> byIdentity;
    for (const auto& service : services) {
        auto percent = batteryPercent(service);
        if (!percent)
            continue;
        if (lowercased(json::string(service, "Transport").value_or("")).find("bluetooth") ==
            std::string::npos)
            continue;
        std::string product = trimmed(json::string(service, "Product").value_or(""));
        // Devices with neither address nor serial number fall back on the product name, so two of
        // the same model merge into one entry.
        std::string identity = json::string(service, "DeviceAddress")
                                   .value_or(json::string(service, "SerialNumber").value_or(product));
        if (identity.empty())
            continue;
        BluetoothDevice device;
        device.id = identity;
        device.name = product.empty() ? tr("Bluetooth device") : product;
        device.kind = kind(product);
        device.percent = *percent;
        byIdentity[identity] = std::move(device);
    }
    std::vector<BluetoothDevice> devices;
    for (auto& [identity, device] : byIdentity)
        devices.push_back(std::move(device));
    // The map hands devices over in identity order and the sort is stable, so two with equal
    // percent and name keep a fixed order between reads.
    std::stable_sort(devices.begin(), devices.end(), [](const BluetoothDevice& a, const BluetoothDevice& b) {
        return a.percent != b.percent ? a.percent < b.percent : a.name < b.name;
    });
    return devices;
}

BluetoothDevice::Kind BluetoothReader::kind(std::string_view productName)
{
    // The first match wins, so the order matters: "Keyboard with Trackpad" is a keyboard. The
    // texts must be lower case, as the name is lowered before the search.
    static const std::pair<std::string_view, BluetoothDevice::Kind> tests[] = {
        {"keyboard", BluetoothDevice::Kind::keyboard},    {"mouse", BluetoothDevice::Kind::mouse},
        {"trackpad", BluetoothDevice::Kind::trackpad},    {"airpods", BluetoothDevice::Kind::headphones},
        {"headphone", BluetoothDevice::Kind::headphones}, {"beats", BluetoothDevice::Kind::headphones},
    };
    const std::string lower = lowercased(productName);
    for (const auto& [text, kind] : tests)
        if (lower.find(text) != std::string::npos)
            return kind;
    return BluetoothDevice::Kind::other;
}

std::string BluetoothReader::headline(const std::vector<BluetoothDevice>& devices)
{
    if (devices.empty())
        return tr("No connected device reports its battery.");
    // Levels 15, 20 and 60 give two low devices, since isLow() includes 20, and the sentence then
    // counts them instead of naming them.
    std::vector<const BluetoothDevice*> low;
    for (const auto& device : devices)
        if (device.isLow())
            low.push_back(&device);
    if (low.size() == 1)
        return trf("Your %@ needs charging soon.", low.front()->name);
    if (low.size() >= 2)
        return trf("%lld devices need charging soon.", static_cast<long long>(low.size()));
    if (devices.size() == 1)
        return trf("Your %@ has plenty of charge.", devices.front().name);
    return tr("Your devices have plenty of charge.");
}

} // namespace quorvel
