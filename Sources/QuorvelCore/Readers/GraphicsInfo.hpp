#pragma once
// Fixed facts about the graphics hardware: GPU core count (Linux publishes none in sysfs, so it is absent),
// whether a neural accelerator exists (/sys/class/accel), and the processes that hold one open.

#include "QuorvelCore/Flags/FeatureFlags.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class GraphicsInfo {
public:
    static std::optional<int> gpuCores(const std::string& root = "/");
    static bool hasNeuralEngine(const std::string& root = "/");
    // Processes with a descriptor on /dev/accel/*; empty when aneClients is off or there is no accelerator.
    static std::vector<std::int32_t> neuralEngineUsers(FeatureFlags& flags, const std::string& root = "/");
};

} // namespace quorvel
