/*
 * Answers questions about graphics and accelerator hardware by reading sysfs and proc afresh on
 * each call; nothing is kept between calls. The chip name is built in steps of falling precision:
 * a card's PCI ids looked up in the installed id list, then the maker alone, then the driver's
 * name. The accelerator users are found by following the descriptor links of each process, which
 * is costly, so the flag and the presence of a device are checked first.
 */
#include "QuorvelCore/Readers/GraphicsInfo.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include "QuorvelShared/TextParsing.hpp"

#include <array>
#include <charconv>
#include <fstream>
#include <utility>

namespace quorvel {
namespace {

// "card0" but not the connectors "card0-eDP-1".
bool isCard(std::string_view name)
{
    return name.size() > 4 && name.substr(0, 4) == "card" &&
           name.find_first_not_of("0123456789", 4) == std::string_view::npos;
}

// Gives the first value of a KEY=value text, or an empty view. Requiring '=' right after the key
// keeps a longer key with the same beginning from matching.
std::string_view ueventValue(std::string_view uevent, std::string_view key)
{
    while (!uevent.empty()) {
        std::string_view line = TextParsing::takeLine(uevent);
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=')
            return sysfile::trim(line.substr(key.size() + 1));
    }
    return {};
}

// Makers of graphics chips as people name them, by PCI vendor id.
std::optional<std::string> makerOf(std::string_view vendor)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> makers{{
        {"8086", "Intel"},
        {"1002", "AMD"},
        {"1022", "AMD"},
        {"10de", "NVIDIA"},
        {"15ad", "VMware"},
        {"1af4", "Virtio"},
        {"1234", "QEMU"},
        {"80ee", "VirtualBox"},
    }};
    for (const auto& [id, name] : makers)
        if (id == vendor)
            return std::string(name);
    return std::nullopt;
}

} // namespace

std::optional<std::string> GraphicsInfo::pciDeviceName(const std::string& idsFile, std::string_view vendor,
                                                       std::string_view device)
{
    std::ifstream in(idsFile);
    std::string line;
    // Devices follow their vendor's line directly, so once inside the right vendor the next line
    // without a tab ends the search. Without that, the same device id under another vendor could
    // match.
    bool inVendor = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] != '\t') {
            // A vendor line: "8086  Intel Corporation". The classes at the end start with "C ".
            if (inVendor)
                return std::nullopt;
            inVendor = line.size() > 6 && std::string_view(line).substr(0, 4) == vendor && line[4] == ' ';
            continue;
        }
        // A device line: "\t5917  UHD Graphics 620"; subsystems have two tabs.
        if (!inVendor || line.size() < 7 || line[1] == '\t' || std::string_view(line).substr(1, 4) != device)
            continue;
        std::string_view name = sysfile::trim(std::string_view(line).substr(5));
        // Takes the text from the first '[' to the last ']': "Navi 23 [Radeon RX 6600]" becomes
        // "Radeon RX 6600". With no brackets or an empty pair the whole name stays.
        const std::size_t open = name.find('[');
        const std::size_t close = name.rfind(']');
        if (open != std::string_view::npos && close != std::string_view::npos && close > open + 1)
            name = name.substr(open + 1, close - open - 1);
        return name.empty() ? std::nullopt : std::optional<std::string>(name);
    }
    return std::nullopt;
}

std::optional<std::string> GraphicsInfo::chipName(const std::string& root)
{
    const std::string drm = sysfile::join(root, "sys/class/drm");
    for (const std::string& card : sysfile::list(drm)) {
        if (!isCard(card))
            continue;
        // An unreadable uevent becomes empty text, which leaves both the ids and the driver empty,
        // so the loop goes on to the next card.
        const std::string uevent = sysfile::read(drm + "/" + card + "/device/uevent", 4096).value_or("");
        const std::string pci = TextParsing::lowercased(ueventValue(uevent, "PCI_ID"));
        const std::string driver(ueventValue(uevent, "DRIVER"));
        // The expected form is "8086:5917", nine characters with the colon at index 4; lowercased
        // above because the maker table and pciDeviceName compare lowercase ids.
        if (pci.size() == 9 && pci[4] == ':') {
            const std::string vendor = pci.substr(0, 4);
            const std::optional<std::string> maker = makerOf(vendor);
            // Distributions install the list in one of two places; the first that knows the device
            // wins. The maker goes in front unless the name already starts with it.
            for (const char* ids : {"usr/share/misc/pci.ids", "usr/share/hwdata/pci.ids"})
                if (auto device = pciDeviceName(sysfile::join(root, ids), vendor, pci.substr(5)))
                    return maker && !device->starts_with(*maker) ? *maker + " " + *device : *device;
            if (maker)
                return trf("%@ graphics", *maker);
        }
        // Reached when the ids are missing or malformed, or when neither the lists nor the maker
        // table know them.
        if (!driver.empty())
            return trf("%@ graphics", driver);
    }
    return std::nullopt;
}

std::optional<int> GraphicsInfo::gpuCores(const std::string& root)
{
    return std::nullopt;
}

bool GraphicsInfo::hasNeuralEngine(const std::string& root)
{
    for (const std::string& name : sysfile::list(sysfile::join(root, "sys/class/accel")))
        if (name.compare(0, 5, "accel") == 0)
            return true;
    return false;
}

std::vector<std::int32_t> GraphicsInfo::neuralEngineUsers(FeatureFlags& flags, const std::string& root)
{
    std::vector<std::int32_t> users;
    // Both checks come before the walk over every process's descriptors, which is the expensive
    // part.
    if (!flags.isOn(FeatureFlag::aneClients) || !hasNeuralEngine(root))
        return users;
    std::string proc = sysfile::join(root, "proc");
    for (const std::string& entry : sysfile::list(proc)) {
        std::int32_t pid = 0;
        auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), pid);
        // The whole folder name must be a number that fits a pid; entries such as "self" or
        // "meminfo" are passed over.
        if (error != std::errc() || end != entry.data() + entry.size())
            continue;
        std::string fds = proc + "/" + entry + "/fd";
        for (const std::string& fd : sysfile::list(fds)) {
            std::optional<std::string> target = sysfile::readLink(fds + "/" + fd);
            if (target && target->compare(0, 11, "/dev/accel/") == 0) {
                users.push_back(pid);
                // One matching descriptor is enough, and stopping here keeps a process with
                // several from being listed more than once.
                break;
            }
        }
    }
    return users;
}

} // namespace quorvel
