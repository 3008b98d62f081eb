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
#include "QuorvelCore/Model/ProcessKey.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"
#include "QuorvelCore/Sampling/HelperBatches.hpp"
#include "QuorvelCore/Sampling/SamplerReaders.hpp"
#include "QuorvelCore/Sampling/StringPool.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvel {

class ProcessList {
public:
    // Kept for every process between passes, in an array sorted by key, so laid out compactly (memory per
    // process at thousands of processes): texts are ids in the list's string pool, and "not known yet" is a
    // value of the field itself.
    struct Track {
        // With pid, the process's key.
        std::uint64_t start = 0;
        // Counters at the last own reading.
        std::uint64_t cpuTicks = 0;
        std::uint64_t energy = 0;
        std::uint64_t diskRead = 0;
        std::uint64_t diskWrite = 0;
        // Uptime nanoseconds of the last own reading.
        std::uint64_t at = 0;
        std::int32_t pid = 0;
        // The responsible process: -1 when the system holds no other one, notAsked until it was asked.
        std::int32_t responsible = notAsked;
        // -1 until read.
        std::int32_t threads = -1;
        // The last pass that listed the process, as the low 32 bits of its tick: only compared with the
        // current pass's, and no track goes unlisted for 2^32 passes.
        std::uint32_t seen = 0;
        StringPool::Id path = StringPool::none;
        StringPool::Id name = StringPool::none;
        // The kernel's short name when the path was read: a new one means the process runs another program
        // (exec), so its path and name are read again.
        StringPool::Id shortName = StringPool::none;
        std::uint8_t pathAttempts = 0;
        // The counters above are a reading. A track first seen without usage holds zeros, and its first
        // reading with usage only sets them, so lifetime CPU never shows up as one pass's rate.
        bool hasBaseline = false;
        // The disk counters are a reading (disk bytes are readable for own processes only).
        bool hasDiskBaseline = false;
        // Made by this pass: its process was not listed before.
        bool fresh = false;

        ProcessKey key() const { return {pid, start}; }
    };
    static constexpr std::int32_t notAsked = std::numeric_limits<std::int32_t>::min();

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
    // How often a link that fails without a command line either (a process ending) is asked; one closed
    // to us (another user's process) is asked once per program.
    static constexpr int maxPathAttempts = 3;

    Result build(SamplerReaders& readers, const Inputs& inputs);

    // Sorted by key.
    const std::vector<Track>& tracks() const { return tracks_; }
    // The texts the tracks name.
    const StringPool& texts() const { return texts_; }
    std::uint64_t lastPassNS() const { return lastPassNS_; }
    std::uint64_t lastPassWallUsec() const { return lastPassWallUsec_; }

private:
    void addNewTracks(const Inputs& inputs, const csi_proc* records, int count);
    // The place of `key` in tracks_, or of the first track after it.
    size_t seek(const ProcessKey& key);
    Track freshTrack(const Inputs& inputs, const csi_proc& record);
    ProcessSample sample(SamplerReaders& readers, const Inputs& inputs, const csi_proc& record,
                         Result& result);
    void ownUsage(const Inputs& inputs, const csi_proc& record, Track& track, bool existed,
                  ProcessSample& sample) const;
    static void helperUsage(const Inputs& inputs, const ProcessStatsWire& newer, ProcessSample& sample);
    static void helperDiskWrites(const Inputs& inputs, const ProcessStatsWire& newer, ProcessSample& sample);
    void followExec(const csi_proc& record, Track& track);
    void prune(size_t listed, std::uint64_t tick);

    csysinfo::ProcessBuffer buffer_;
    std::vector<Track> tracks_;
    StringPool texts_;
    // Where the last search in tracks_ ended: the listing is in key order, so the next one starts there.
    std::size_t cursor_ = 0;
    std::uint64_t lastPassNS_ = 0;
    std::uint64_t lastPassWallUsec_ = 0;
};

} // namespace quorvel
