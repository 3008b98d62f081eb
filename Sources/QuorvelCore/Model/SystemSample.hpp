#pragma once
// The machine-wide part of a sampling pass.

#include "QuorvelCore/Model/BatterySample.hpp"
#include "QuorvelCore/Model/CPUSample.hpp"
#include "QuorvelCore/Model/DiskSample.hpp"
#include "QuorvelCore/Model/GPUSample.hpp"
#include "QuorvelCore/Model/HeatSample.hpp"
#include "QuorvelCore/Model/MemorySample.hpp"
#include "QuorvelCore/Model/NetworkSample.hpp"

#include <optional>

namespace quorvel {

// Processors online right now.
int activeProcessorCount();

struct SystemSample {
    CPUSample cpu;
    int coreCount = activeProcessorCount();
    MemorySample memory;
    HeatSample heat;
    // None also when the machine has no battery.
    std::optional<BatterySample> battery;
    std::optional<DiskSample> disk;
    std::optional<GPUSample> gpu;
    std::optional<NetworkSample> network;
    // Set by the pass when a reader could not read its source this time: the neutral values in `cpu`,
    // `memory` or `heat` (zeros, `normal`, `nominal`) are then fill, not a quiet, roomy or cool machine.
    bool cpuReadFailed = false;
    bool memoryReadFailed = false;
    // Neither a thermal state nor any temperature could be read.
    bool heatReadFailed = false;

    friend bool operator==(const SystemSample&, const SystemSample&) = default;
};

} // namespace quorvel
