/*
 * Describes the computer once from what the kernel publishes: name, chip, memory, core counts and
 * whether it has a battery. The name comes from the device tree or the DMI fields, which are first
 * cleaned of placeholders and then arranged according to each maker's habits. Each fact has its
 * own chain of fallbacks, so a missing file costs one detail and not the whole result. The sources
 * are read below a root folder, but for "/" or an empty root memory comes from sysconf, as does
 * the core count when the online list is unusable. The shared instance is filled on first use and
 * stays as it was.
 */
#include "QuorvelCore/Readers/MachineInfo.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Readers/BatteryReader.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <unistd.h>
#include <utility>

namespace quorvel {
namespace {

// Searched in order by prefix, so longer identifiers must come before the shorter ones they begin
// with: with "MacBook" first, "MacBookPro18,3" would be named "MacBook".
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> families{{
    {"MacBookPro", "MacBook Pro"},
    {"MacBookAir", "MacBook Air"},
    {"MacBookNeo", "MacBook Neo"},
    {"MacBook", "MacBook"},
    {"Macmini", "Mac mini"},
    {"MacPro", "Mac Pro"},
    {"iMacPro", "iMac Pro"},
    {"iMac", "iMac"},
    {"MacStudio", "Mac Studio"},
    {"VirtualMac", "Virtual Mac"},
}};

// Needed beside familyName, which answers "Mac" for unknown identifiers and so cannot tell whether
// one was recognised.
bool hasFamily(std::string_view model)
{
    for (const auto& [prefix, name] : families)
        if (model.substr(0, prefix.size()) == prefix)
            return true;
    return false;
}

// True for empty text and for filler that firmware leaves in unset fields. The whole trimmed text
// must match, without regard to case, so a real name that merely contains such a word is kept.
bool isPlaceholder(std::string_view text)
{
    static constexpr std::string_view placeholders[] = {
        "to be filled by o.e.m.", "system product name", "system version", "default string", "not applicable",
        "not specified", "none", "n/a", "0123456789", "123456789", "type1productconfigid", "invalid", "x.x"};
    std::string lower = TextParsing::lowercased(sysfile::trim(text));
    if (lower.empty())
        return true;
    for (std::string_view placeholder : placeholders)
        if (lower == placeholder)
            return true;
    return false;
}

std::optional<std::string> usable(const std::optional<std::string>& field)
{
    return field && !isPlaceholder(*field) ? field : std::nullopt;
}

// "21HM004GUS", "20XW0055GE": an order number, letters and digits with no space, mostly digits.
bool looksLikePartNumber(std::string_view text)
{
    int digits = 0;
    for (char c : text) {
        if (c == ' ')
            return false;
        if (std::isdigit(static_cast<unsigned char>(c)))
            ++digits;
    }
    // At least half must be digits: "21HM004GUS" has 5 of 10 and passes. The minimum of six
    // characters keeps short model names out.
    return text.size() >= 6 && digits * 2 >= static_cast<int>(text.size());
}

struct VendorLayout {
    std::string_view vendorPrefix; // sys_vendor starts with this (compared without case)
    std::string_view shownAs;      // the maker's name as people say it
    bool nameInVersion;            // product_name is a part number; product_version has the model
    // Model names that already say whose they are, so the maker is not put in front.
    std::array<std::string_view, 8> ownBrands;
};

// Vendors are matched by lowercase prefix, so vendorPrefix must be written in lowercase. Brand
// slots left out of a row are empty views, which startsWithWord has to refuse.
constexpr VendorLayout vendorLayouts[] = {
    {"lenovo", "Lenovo", true, {"Lenovo", "ThinkPad", "ThinkCentre", "ThinkStation", "ThinkBook", "IdeaPad", "Legion", "Yoga"}},
    {"dell", "Dell", false, {"Dell", "Alienware"}},
    {"hp", "HP", false, {"HP", "OMEN", "Victus"}},
    {"hewlett-packard", "HP", false, {"HP", "Compaq"}},
    {"asustek", "ASUS", false, {"ASUS", "ROG", "TUF"}},
    {"acer", "Acer", false, {"Acer", "Predator"}},
    {"microsoft", "Microsoft", false, {"Surface", "Microsoft"}},
    {"framework", "Framework", false, {"Framework"}},
    {"system76", "System76", false, {"System76"}},
    {"samsung", "Samsung", false, {"Samsung", "Galaxy"}},
    {"micro-star", "MSI", false, {"MSI"}},
    {"gigabyte", "Gigabyte", false, {"GIGABYTE", "AORUS"}},
    {"huawei", "Huawei", false, {"HUAWEI", "MateBook"}},
    {"tuxedo", "TUXEDO", false, {"TUXEDO"}},
};

// Returns a pointer into the constant table, valid for the whole run, or null for a maker without
// a row.
const VendorLayout* layoutFor(std::string_view vendor)
{
    std::string lower = TextParsing::lowercased(vendor);
    for (const VendorLayout& layout : vendorLayouts)
        if (lower.starts_with(layout.vendorPrefix))
            return &layout;
    return nullptr;
}

// Compares without case and wants the word to end there: "HP EliteBook" starts with "HP", but "HPE
// ProLiant" does not. An empty word never matches, otherwise the unfilled brand slots would fit
// any model.
bool startsWithWord(std::string_view text, std::string_view word)
{
    return !word.empty() && text.size() >= word.size() &&
           TextParsing::lowercased(text.substr(0, word.size())) == TextParsing::lowercased(word) &&
           (text.size() == word.size() || text[word.size()] == ' ' || text[word.size()] == '-');
}

// The part must not be empty: it would be found again at position 0 each time and the loop would
// not end.
void eraseAll(std::string& text, std::string_view part)
{
    for (std::size_t at; (at = text.find(part)) != std::string::npos;)
        text.erase(at, part.size());
}

// First non-empty value for a key in "key : value" lines. It splits at the first colon, so a value
// may hold colons itself, and trims the padding before it. MemTotal in meminfo has the same form
// and is read with it too.
std::optional<std::string> cpuinfoValue(std::string_view cpuinfo, std::string_view key)
{
    while (!cpuinfo.empty()) {
        std::string_view line = TextParsing::takeLine(cpuinfo);
        std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && sysfile::trim(line.substr(0, colon)) == key) {
            std::string_view value = sysfile::trim(line.substr(colon + 1));
            if (!value.empty())
                return std::string(value);
        }
    }
    return std::nullopt;
}

std::optional<std::string> readProductName(const std::string& path)
{
    std::optional<std::string> raw = sysfile::read(path, 4096);
    return raw ? MachineInfo::cleanProductName(*raw) : std::nullopt;
}

MachineInfo::DMIProduct readDMIProduct(const std::string& root)
{
    std::string folder = sysfile::join(root, "sys/class/dmi/id/");
    return {readProductName(folder + "sys_vendor"), readProductName(folder + "product_name"),
            readProductName(folder + "product_version"), readProductName(folder + "product_family")};
}

// A missing, unreadable or malformed list gives 0, which read() takes as a sign to try the core
// capacities instead.
int cpuListCount(const std::string& path)
{
    auto text = sysfile::read(path, 4096);
    if (!text)
        return 0;
    auto cpus = sysfile::parseCPUList(*text);
    return cpus ? static_cast<int>(cpus->size()) : 0;
}

// One more than the highest CPU number the kernel can ever bring online; no online list may go past it.
int possibleCPUs(const std::string& root)
{
    auto text = sysfile::read(sysfile::join(root, "sys/devices/system/cpu/possible"), 4096);
    auto cpus = text ? sysfile::parseCPUList(*text) : std::nullopt;
    // A list of "0-7" ends in 7 and gives 8. Without a usable list the general maximum is the
    // limit.
    return cpus && !cpus->empty() ? cpus->back() + 1 : sysfile::maximumCPUs;
}

} // namespace

long long MachineInfo::memoryGB() const
{
    // Rounds to the nearest whole GiB, because the kernel reports somewhat less than is installed:
    // 15.6 GiB gives 16.
    return std::llround(static_cast<double>(memoryBytes) / 1073741824.0);
}

std::string MachineInfo::detailLine() const
{
    return chip + " \u00B7 " + Format::memoryTotal(memoryBytes);
}

std::string MachineInfo::familyName(std::string_view modelIdentifier)
{
    for (const auto& [prefix, name] : families)
        if (modelIdentifier.substr(0, prefix.size()) == prefix)
            return std::string(name);
    return "Mac";
}

std::optional<std::string> MachineInfo::cleanProductName(std::string_view raw)
{
    std::string_view text = sysfile::trim(raw);
    // Drops a trailing remark in brackets: "Model X (rev 2)" becomes "Model X". The text is
    // trimmed before, so the cut cannot fall at the start and leave nothing.
    if (std::size_t cut = text.find(" ("); cut != std::string_view::npos)
        text = text.substr(0, cut);
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

std::optional<std::string> MachineInfo::dmiModelName(const DMIProduct& product)
{
    // Placeholders become absent here, so the choices below need only ask whether a field exists.
    std::optional<std::string> vendor = usable(product.vendor);
    std::optional<std::string> name = usable(product.name);
    std::optional<std::string> version = usable(product.version);
    std::optional<std::string> family = usable(product.family);
    const VendorLayout* layout = vendor ? layoutFor(*vendor) : nullptr;

    std::optional<std::string> model = name;
    // A maker known to put the model in the version field, or a name that looks like an order
    // number, sends the choice to version and then family. "21HM004GUS" with version "ThinkPad X1
    // Carbon" gives the latter. When neither helps, the order number stays, being better than
    // nothing.
    if ((layout && layout->nameInVersion) || (name && looksLikePartNumber(*name))) {
        if (version && !looksLikePartNumber(*version))
            model = version;
        else if (family)
            model = family;
    }
    if (!model)
        model = family;
    if (!model)
        return std::nullopt;
    // An unknown maker has no agreed short name to put in front, so the model is returned as it
    // is.
    if (!layout)
        return model;
    // Avoids doubled names: "ThinkPad X1 Carbon" stays alone, while Dell's "XPS 13 9310" becomes
    // "Dell XPS 13 9310".
    for (std::string_view brand : layout->ownBrands)
        if (startsWithWord(*model, brand))
            return model;
    return std::string(layout->shownAs) + " " + *model;
}

std::string MachineInfo::chipName(std::optional<std::string> brand)
{
    if (!brand)
        return "Apple silicon";
    std::string chip = *brand;
    if (chip.compare(0, 6, "Apple ") == 0)
        chip.erase(0, 6);
    // Recent Intel brand strings start with the generation ("11th Gen Intel(R) Core(TM) …").
    if (chip.find("Intel") != std::string::npos) {
        // "Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz" becomes "Intel Core i7": the marks go first,
        // then everything from the first dash. Brands without "Intel" keep their full text.
        eraseAll(chip, "(R)");
        eraseAll(chip, "(TM)");
        if (std::size_t dash = chip.find('-'); dash != std::string::npos)
            chip.erase(dash);
    }
    return std::string(sysfile::trim(chip));
}

MachineInfo MachineInfo::read(const std::string& root)
{
    MachineInfo info;
    std::optional<std::string> dmiProduct =
        readProductName(sysfile::join(root, "sys/class/dmi/id/product_name"));
    std::string model = dmiProduct.value_or("Mac");

    std::string cpuinfo = sysfile::read(sysfile::join(root, "proc/cpuinfo")).value_or("");
    std::optional<std::string> brand = cpuinfoValue(cpuinfo, "model name");
    // Some ARM kernels have no "model name" line but give a "Hardware" one; with neither, chipName
    // supplies its default.
    if (!brand)
        brand = cpuinfoValue(cpuinfo, "Hardware");
    info.chip = chipName(brand);

    // Installed memory: the running machine's page count, or MemTotal of a fixture tree.
    if (root == "/" || root.empty()) {
        // sysconf describes the running machine, so it is used for the real root alone; another
        // tree must be described by its own files. It returns -1 on failure, hence the checks
        // before the unsigned casts.
        long pages = sysconf(_SC_PHYS_PAGES);
        long pageSize = sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            info.memoryBytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    } else if (auto meminfo = sysfile::read(sysfile::join(root, "proc/meminfo"))) {
        if (auto total = cpuinfoValue(*meminfo, "MemTotal")) {
            std::uint64_t kib = 0;
            // Parsing stops at the space before "kB". The value is in KiB: 16777216 becomes
            // 17179869184 bytes, and text without a number leaves 0.
            std::from_chars(total->data(), total->data() + total->size(), kib);
            info.memoryBytes = kib * 1024;
        }
    }

    std::string cpu = sysfile::join(root, "sys/devices");
    // Hybrid Intel kernels publish one CPU list per core type; elsewhere both are missing and
    // count as 0.
    info.performanceCores = cpuListCount(cpu + "/cpu_core/cpus");
    info.efficiencyCores = cpuListCount(cpu + "/cpu_atom/cpus");
    if (info.performanceCores == 0 && info.efficiencyCores == 0) {
        // Big and little cores report different capacities; the biggest are the performance cores.
        std::map<long long, int> byCapacity;
        std::string cpus = cpu + "/system/cpu";
        for (const std::string& name : sysfile::list(cpus))
            if (name.size() > 3 && name.compare(0, 3, "cpu") == 0 &&
                std::isdigit(static_cast<unsigned char>(name[3])))
                if (auto capacity = sysfile::readInteger(cpus + "/" + name + "/cpu_capacity"))
                    ++byCapacity[*capacity];
        // With one capacity or none there is no split to report, and both counts stay 0.
        if (byCapacity.size() > 1) {
            // The map is ordered by capacity, so its last entry is the fastest kind and all the
            // others count as efficiency cores. Four CPUs at 446, three at 871 and one at 1024
            // give 1 performance core and 8 - 1 = 7 efficiency cores.
            info.performanceCores = byCapacity.rbegin()->second;
            for (const auto& [capacity, count] : byCapacity)
                info.efficiencyCores += count;
            info.efficiencyCores -= info.performanceCores;
        }
    }

    std::optional<std::string> deviceTree =
        readProductName(sysfile::join(root, "sys/firmware/devicetree/base/model"));
    // Most specific source first: the device tree names the board outright, a Mac identifier is
    // translated by the family table, and other PCs go through the maker rules.
    if (deviceTree)
        info.modelName = *deviceTree;
    else if (dmiProduct && hasFamily(*dmiProduct))
        info.modelName = familyName(model);
    else if (auto named = dmiModelName(readDMIProduct(root)))
        info.modelName = *named;
    else // never the host name: it names the owner, and the model shows wherever the machine is described
        info.modelName = tr("Mac");

    std::optional<std::string> onlineText =
        sysfile::read(sysfile::join(root, "sys/devices/system/cpu/online"), 4096);
    auto online = onlineText ? sysfile::parseCPUList(*onlineText, possibleCPUs(root)) : std::nullopt;
    // The sysconf fallback is limited to the real root, since for another tree it would report the
    // cores of the machine running the code.
    if (online && !online->empty())
        info.coreCount = static_cast<int>(online->size());
    else if (root == "/" || root.empty())
        info.coreCount = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));

    // The model prefix settles it for notebooks of that family without looking for a battery
    // device; others need one to be installed.
    info.hasBattery = model.compare(0, 7, "MacBook") == 0 || BatteryReader::installed(root);
    return info;
}

const MachineInfo& MachineInfo::current()
{
    // A local static is initialised once even when several threads arrive together. Later changes,
    // such as CPUs going offline, do not show in it.
    static const MachineInfo info = read("/");
    return info;
}

} // namespace quorvel
