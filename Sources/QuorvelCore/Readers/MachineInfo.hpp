#pragma once
// What machine this is: its name, its processor, memory, core counts and whether it has a battery.
//
// Sources: the device-tree model (ARM boards) or the firmware's DMI product name; a product name that is a
// Mac model identifier (Mac hardware running Linux reports e.g. "MacBookPro11,1") is turned into its family
// name. The processor from /proc/cpuinfo; performance and efficiency cores from the hybrid-CPU cpulists
// (cpu_core, cpu_atom) or from differing cpu_capacity values.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

struct MachineInfo {
    std::string modelName;
    std::string chip;
    std::uint64_t memoryBytes = 0;
    int coreCount = 0;
    int performanceCores = 0;
    int efficiencyCores = 0;
    bool hasBattery = false;

    friend bool operator==(const MachineInfo&, const MachineInfo&) = default;

    // Installed memory in whole GB (2^30), rounded.
    long long memoryGB() const;
    // chip + " · " + the memory as every screen names it ("23.5 GB").
    std::string detailLine() const;

    // Read once on first use and kept for the run.
    static const MachineInfo& current();
    // Reads everything afresh below `root`.
    static MachineInfo read(const std::string& root = "/");

    // The family of a Mac model identifier ("MacBookAir10,1" → "MacBook Air"); "Mac" when none matches.
    static std::string familyName(std::string_view modelIdentifier);
    // A brand string made short: "Apple " dropped; Intel names without (R)/(TM) and cut before the "-" of the
    // model number.
    static std::string chipName(std::optional<std::string> brand);
    // A product name trimmed of NULs and spaces and cut at " ("; absent when empty.
    static std::optional<std::string> cleanProductName(std::string_view raw);

    // The firmware's (DMI) description of a PC, as cleanProductName leaves each field.
    struct DMIProduct {
        std::optional<std::string> vendor;  // sys_vendor
        std::optional<std::string> name;    // product_name
        std::optional<std::string> version; // product_version
        std::optional<std::string> family;  // product_family
    };
    // The model as its owner knows it: makers that put a part number in product_name ("21HM004GUS") have the
    // marketing name in product_version; the maker goes in front of a name that alone says little ("Latitude
    // 5420" → "Dell Latitude 5420", "Laptop" → "Framework Laptop"). Firmware placeholders ("To be filled by
    // O.E.M.", "System Product Name") count as missing. Absent when nothing usable is there.
    static std::optional<std::string> dmiModelName(const DMIProduct& product);
};

} // namespace quorvel
