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
    // chip + " · " + memoryGB + " GB".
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
};

} // namespace quorvel
