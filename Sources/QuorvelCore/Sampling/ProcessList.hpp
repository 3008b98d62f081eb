#pragma once
// The process list of one pass: the kernel's process table turned into one sample per process, with rates
// from the difference to the previous reading of the same process, over the time between the process's own
// two readings. Every process is read through the process table (Linux lets anyone read CPU time and memory);
// only what Linux keeps to the owner (disk bytes of other users) comes from the privileged helper's batches,
// and the ps fallback serves only where /proc hides other users' processes.
//
// A track is kept per process (pid and start time) between passes. Lives on the sampler queue.

#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/ProcessBuffer.hpp"
#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelCore/Model/ListingOrder.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"
#include "QuorvelCore/Sampling/HelperBatches.hpp"
#include "QuorvelCore/Sampling/SamplerReaders.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvel {

class ProcessList {
public:
    struct Track {
        // Counters at the last own reading.
        std::uint64_t cpuTicks = 0;
        std::uint64_t energy = 0;
        std::uint64_t diskRead = 0;
        std::uint64_t diskWrite = 0;
        // Uptime nanoseconds of the last own reading.
        std::uint64_t at = 0;
        std::optional<std::string> path;
        std::string name;
        int pathAttempts = 0;
        // -1 when the system holds no other process responsible.
        std::optional<std::int32_t> responsible;
        std::optional<int> threads;
        // The pass that last listed the process.
        std::uint64_t seen = 0;
        // The counters above are a reading. A track first seen without usage holds zeros, and its first
        // reading with usage only sets them, so lifetime CPU never shows up as one pass's rate.
        bool hasBaseline = false;
        // The disk counters are a reading (disk bytes are readable for own processes only).
        bool hasDiskBaseline = false;
        // The kernel's short name when the path was read: a new one means the process runs another program
        // (exec), so its path and name are read again.
        std::string shortName;
    };

    // What the pass hands in besides the readers.
    struct Inputs {
        std::uint64_t nowNS = 0;
        std::uint64_t tick = 0;
        int cores = 1;
        bool wantThreads = false;
        bool responsibility = true;
        const HelperBatches* helper = nullptr;
        const SamplerReaders::PSRows* psRows = nullptr;
        const SamplerReaders::GPUShares* gpuByPid = nullptr;
        // Null while per-process traffic is not active.
        const SamplerReaders::TrafficRates* traffic = nullptr;
        // The table's own reading times (CLOCK_MONOTONIC) are on the pass's uptime clock, so each process's
        // rate uses them; not so when the pass runs on another clock (tests).
        bool readTimesOnUptime = false;
        // Its wall clock is read once, after the records, for the next pass's new-process rule.
        const Clock* clock = nullptr;
    };

    struct Result {
        std::vector<ProcessSample> samples;
        // pid → responsible pid, for processes whose responsible process is known.
        std::unordered_map<std::int32_t, std::int32_t> responsible;
        int psFallbacks = 0;
        // The listing returned nothing: it failed, as the app's own process is always there to list.
        bool listingFailed = false;
        // The machine had more processes than the listing holds: the most active were kept.
        bool partial = false;
    };

    // Stale tracks are pruned once there are this many more tracks than listed processes.
    static constexpr size_t pruneSlack = 64;
    static constexpr int maxPathAttempts = 3;

    Result build(SamplerReaders& readers, const Inputs& inputs);

    const std::unordered_map<ProcessKey, Track>& tracks() const { return tracks_; }
    std::uint64_t lastPassNS() const { return lastPassNS_; }
    std::uint64_t lastPassWallUsec() const { return lastPassWallUsec_; }

private:
    static Track freshTrack(const Inputs& inputs, const csi_proc& record);
    ProcessSample sample(SamplerReaders& readers, const Inputs& inputs, const csi_proc& record,
                         Result& result);
    void ownUsage(const Inputs& inputs, const csi_proc& record, Track& track, bool existed,
                  ProcessSample& sample) const;
    static void helperUsage(const Inputs& inputs, const ProcessStatsWire& newer, ProcessSample& sample);
    static void helperDiskWrites(const Inputs& inputs, const ProcessStatsWire& newer, ProcessSample& sample);
    static void followExec(const csi_proc& record, Track& track);
    void prune(size_t listed, std::uint64_t tick);

    csysinfo::ProcessBuffer buffer_;
    std::unordered_map<ProcessKey, Track> tracks_;
    ListingOrder<std::pair<const ProcessKey, Track>> order_;
    std::uint64_t lastPassNS_ = 0;
    std::uint64_t lastPassWallUsec_ = 0;
};

} // namespace quorvel
