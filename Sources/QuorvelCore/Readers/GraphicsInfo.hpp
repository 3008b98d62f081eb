#pragma once
// Fixed facts about the graphics hardware: the graphics chip's name (the first DRM card's PCI ids, named from
// the PCI id list when installed, else by its maker or driver), GPU core count (Linux publishes none in
// sysfs, so it is absent), whether a neural accelerator exists (/sys/class/accel), and the processes that
// hold one open.

#include "QuorvelCore/Flags/FeatureFlags.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class GraphicsInfo {
public:
    // "Intel UHD Graphics 620", "AMD Radeon RX 6600/6600 XT/6600M", "NVIDIA graphics"; absent without a DRM
    // card.
    static std::optional<std::string> chipName(const std::string& root = "/");
    // The product name the PCI id list gives a device (the part in brackets when there is one); absent when
    // the list is missing or does not know it. Ids are four lowercase hex digits.
    static std::optional<std::string> pciDeviceName(const std::string& idsFile, std::string_view vendor,
                                                    std::string_view device);
    static std::optional<int> gpuCores(const std::string& root = "/");
    static bool hasNeuralEngine(const std::string& root = "/");
    // Processes with a descriptor on /dev/accel/*; empty when aneClients is off or there is no accelerator.
    static std::vector<std::int32_t> neuralEngineUsers(FeatureFlags& flags, const std::string& root = "/");
};

} // namespace quorvel
