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
    // Set by the pass when the CPU or memory reader could not read its source this time: the zeros in `cpu`
    // or `memory` are then neutral fill, not a quiet or roomy machine.
    bool cpuReadFailed = false;
    bool memoryReadFailed = false;

    friend bool operator==(const SystemSample&, const SystemSample&) = default;
};

} // namespace quorvel
