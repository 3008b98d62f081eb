#pragma once
// Everything the sampling pass reads from the machine, behind one interface so the pass runs on scripted
// readings in tests. The live implementation (LiveSamplerReaders) reads this machine through CSysInfo and the
// machine readers. Called on the sampler queue only.

#include "CSysInfo/CSysInfo.h"
#include "QuorvelCore/Model/BatterySample.hpp"
#include "QuorvelCore/Model/CPUSample.hpp"
#include "QuorvelCore/Model/DiskSample.hpp"
#include "QuorvelCore/Model/GPUSample.hpp"
#include "QuorvelCore/Model/HeatSample.hpp"
#include "QuorvelCore/Model/ListeningPort.hpp"
#include "QuorvelCore/Model/MemorySample.hpp"
#include "QuorvelCore/Model/NetworkSample.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvel {

class SamplerReaders {
public:
    struct PSRow {
        double cpuOfOneCore = 0; // percent of one core, as ps reports it
        std::uint64_t rss = 0;   // bytes
    };
    struct TrafficRate {
        double inBps = 0;
        double outBps = 0;
    };
    using PSRows = std::unordered_map<std::int32_t, PSRow>;
    using TrafficRates = std::unordered_map<std::int32_t, TrafficRate>;
    using GPUShares = std::unordered_map<std::int32_t, double>;

    virtual ~SamplerReaders() = default;

    // Whole-machine CPU since the previous read; none when its source could not be read.
    virtual std::optional<CPUSample> cpu() = 0;
    virtual std::vector<double> cores() = 0;
    // None when its source could not be read.
    virtual std::optional<MemorySample> memory() = 0;
    virtual std::optional<NetworkSample> network() = 0;
    // The full heat read (sensors, fans, power) and the cheap thermal level alone.
    virtual HeatSample heat() = 0;
    virtual ThermalLevel thermal() = 0;
    // The last full heat read got a temperature or a thermal zone's level.
    virtual bool heatAnswered() { return true; }
    virtual std::optional<BatterySample> battery() = 0;
    virtual std::optional<DiskSample> disk() = 0;
    virtual std::pair<std::optional<GPUSample>, GPUShares> gpu() = 0;

    // The ps fallback: starts a run in the background; rows are those of the last run still fresh enough.
    virtual void refreshPS() = 0;
    virtual PSRows psRows() = 0;
    // Per-process traffic, the same way; reset forgets rates and baseline.
    virtual void refreshTraffic() = 0;
    virtual TrafficRates trafficRates() = 0;
    virtual void resetTraffic() = 0;
    virtual std::vector<ListeningPort> ports(const std::vector<ProcessSample>& processes) = 0;

    // /proc hides other users' processes from this program (hidepid): the listing holds only its own.
    virtual bool processesHidden() { return false; }
    // csi_list_processes' contract: records written, 0 on failure.
    virtual int listProcesses(csi_proc* out, int capacity, bool wantThreads) = 0;
    // csi_process_total's contract: the processes the last listing read, or those there are before the first.
    virtual int processTotal() = 0;
    // csi_responsible_pid's contract: -1 when the system holds no other process responsible.
    virtual std::int32_t responsiblePid(std::int32_t pid) = 0;
    virtual std::optional<std::string> executablePath(std::int32_t pid) = 0;
    // The file name of the process's first argument (CommandName::fromCommandLine); none when unreadable.
    virtual std::optional<std::string> commandName(std::int32_t pid) = 0;
    // The app's own process record with usage; false when it cannot be read.
    virtual bool readSelf(csi_proc& out) = 0;
    // CPU seconds of the app's finished, waited-for child processes (the ps and traffic tools).
    virtual double childrenCPUSeconds() = 0;
};

} // namespace quorvel
