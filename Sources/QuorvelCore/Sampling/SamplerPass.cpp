// One sampling pass: read the machine on each reader's cadence, build the process list, group it, detect
// normal busy work, measure the app's own cost, and turn it all into a snapshot, a verdict and a timeline.
#include "QuorvelCore/Sampling/Sampler.hpp"

#include <algorithm>
#include <cmath>
#include <malloc.h>

namespace quorvel {
namespace {

bool due(double now, double last, double cadence)
{
    return now - last >= cadence;
}

} // namespace

Sampler::Update Sampler::sample()
{
    double cpuAtStart = clock_->threadCPU();
    ++tick_;
    std::uint64_t nowNS = uptimeNanoseconds();
    double now = static_cast<double>(nowNS) / 1e9;
    int cores = std::max(system_.coreCount, 1);
    bool visible = isVisible_;

    readMachine(now, visible);
    // Traffic rates count as current only while the traffic tool may run: once its switch is off, its last
    // rates are not shown as if they were still being measured.
    bool trafficActive = networkDetailWanted_ > 0 && visible && flags_->isOn(FeatureFlag::nettop);
    ProcessList::Result list = listProcesses(nowNS, cores, visible, trafficActive);

    if ((trafficActive || (portsWanted_ && visible)) && due(now, lastPorts_, portsVisible)) {
        lastPorts_ = now;
        ports_ = readers_->ports(list.samples);
    }

    Snapshot snapshot;
    NormalBusyDetector::Result busy = group(list, now, snapshot.apps);
    snapshot.normalBusy = std::move(busy.items);
    self_.measure(nowNS, *readers_);
    snapshot.completeness = completeness(list);
    snapshot.at = clock_->now();
    snapshot.uptime = now;
    snapshot.processCount = static_cast<int>(list.samples.size());
    snapshot.system = system_;
    snapshot.selfCost = self_.cost();
    snapshot.guide = grouper_.guideMatches();
    snapshot.ports = ports_;

    Update update;
    update.verdict = engine_.evaluate(snapshot);
    timeline_.record(snapshot, minuteStart_);
    update.snapshot = std::move(snapshot);
    update.timeline = timeline_;
    work_ += std::max(clock_->threadCPU() - cpuAtStart, 0.0);
    return update;
}

void Sampler::readMachine(double now, bool visible)
{
    // Linux lets anyone read every process's CPU time and memory, so ps runs only where /proc hides other
    // users' processes, and only while some process of the last listing had neither usage nor a helper record.
    if (tick_ == 1)
        hidden_ = readers_->processesHidden();
    if (helper_.now.empty() && psNeeded_ && hidden_ && due(now, lastPS_, visible ? psVisible : psHidden)) {
        lastPS_ = now;
        readers_->refreshPS();
    }

    if (due(now, lastSlow_, visible ? heatVisible : heatHidden)) {
        lastSlow_ = now;
        system_.heat = readers_->heat();
        // Without any heat source the state is only a default: the verdict must not call the machine cool.
        system_.heatReadFailed = !readers_->heatAnswered();
    } else {
        system_.heat.thermal = readers_->thermal();
    }

    if (due(now, lastMinute_, batteryAndDisk)) {
        lastMinute_ = now;
        readBatteryAndDisk();
    }

    std::optional<CPUSample> cpu = readers_->cpu();
    system_.cpuReadFailed = !cpu;
    system_.cpu = cpu.value_or(CPUSample{});
    if (visible)
        system_.cpu.perCore = readers_->cores();

    std::optional<MemorySample> memory = readers_->memory();
    system_.memoryReadFailed = !memory;
    system_.memory = memory.value_or(MemorySample{});
    system_.network = readers_->network();

    bool gpuDue = visible ? tick_ % 2 == 1 : due(now, lastGPU_, gpuHidden);
    if (gpuDue) {
        lastGPU_ = now;
        auto [gpu, shares] = readers_->gpu();
        system_.gpu = gpu;
        gpuByPid_ = std::move(shares);
    }
}

void Sampler::readBatteryAndDisk()
{
    std::optional<BatterySample> battery = readers_->battery();
    if (battery && battery->onBattery) {
        const std::optional<BatterySample>& previous = system_.battery;
        if (previous && previous->onBattery && previous->unpluggedAt) {
            battery->unpluggedAt = previous->unpluggedAt;
            battery->percentAtUnplug = previous->percentAtUnplug;
            battery->sawUnplug = previous->sawUnplug;
        } else {
            battery->unpluggedAt = clock_->now();
            battery->percentAtUnplug = battery->percent;
            // Seen while this run was already reading the battery, not found unplugged at start.
            battery->sawUnplug = previous.has_value();
        }
    }
    system_.battery = battery;
    system_.disk = readers_->disk();
}

ProcessList::Result Sampler::listProcesses(std::uint64_t nowNS, int cores, bool visible, bool trafficActive)
{
    double now = static_cast<double>(nowNS) / 1e9;
    SamplerReaders::TrafficRates traffic;
    if (trafficActive) {
        if (due(now, lastNettop_, trafficVisible)) {
            lastNettop_ = now;
            readers_->refreshTraffic();
        }
        traffic = readers_->trafficRates();
    }
    SamplerReaders::PSRows psRows = readers_->psRows();

    ProcessList::Inputs inputs;
    inputs.nowNS = nowNS;
    inputs.tick = tick_;
    inputs.cores = cores;
    inputs.wantThreads = visible ? tick_ % 5 == 1 : tick_ % 12 == 1;
    inputs.responsibility = flags_->isOn(FeatureFlag::responsibilityAPI);
    inputs.helper = &helper_;
    inputs.psRows = &psRows;
    inputs.gpuByPid = &gpuByPid_;
    inputs.traffic = trafficActive ? &traffic : nullptr;
    inputs.clock = clock_;
    inputs.readTimesOnUptime = dynamic_cast<const SystemClock*>(clock_) != nullptr;
    ProcessList::Result result = processes_.build(*readers_, inputs);
    psNeeded_ = result.psFallbacks > 0 || result.listingFailed;
    hidden_ = readers_->processesHidden();
    return result;
}

NormalBusyDetector::Result Sampler::group(const ProcessList::Result& list, double now,
                                          std::vector<AppGroup>& groups)
{
    groups = grouper_.group(list.samples, list.responsible, promoted_);
    NormalBusyDetector::Result busy = normalBusy_.detect(groups, grouper_.guideMatches(), now);
    // A subsystem that newly needs (or no longer needs) a row of its own: group once more, at most once.
    if (busy.promoted != promoted_) {
        promoted_ = busy.promoted;
        groups = grouper_.group(list.samples, list.responsible, promoted_);
    }
    return busy;
}

// glibc starts by giving blocks from 128 kB mappings of their own, and each time it frees one larger than
// that, raises the threshold to its size and lets an arena keep twice as much free at its top. A pass's
// large blocks (the table's records, the process list, the rows' copies) follow the process count, so every
// pass that listed a few more processes than any before raised both: such blocks then came from the
// sampler thread's arena and, freed, stayed at its top, which malloc_trim trims only in the main arena. The
// program grew in steps over its first minutes. Fixed from the start above a pass's blocks on a machine of
// thousands of processes, every pass reuses the memory the first one took; a machine of tens of thousands
// maps its blocks on their own again, and no arena keeps more than 8 MB free at its top.
void Sampler::fixAllocatorThresholds()
{
    static const bool fixed = mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024) == 1 &&
                              mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024) == 1;
    (void)fixed;
}

// A pass frees its working memory when it ends (the table's records, the process list, the rows' copies:
// megabytes on a machine of thousands of processes). What lies free at the top of the sampler thread's arena
// stays for the next pass (above); the free pages between blocks still in use are given back after every
// pass (about a megabyte at 4,000 processes, for some fifty pages faulted in again by the next one). Called
// once the pass and what its owner did with it are gone.
void Sampler::giveBackMemory()
{
    double cpuAtStart = clock_->threadCPU();
    malloc_trim(0);
    work_ += std::max(clock_->threadCPU() - cpuAtStart, 0.0);
}

Completeness Sampler::completeness(const ProcessList::Result& list) const
{
    if (list.listingFailed)
        return Completeness::listingFailed;
    if (list.partial)
        return Completeness::partial;
    // Hidden processes are not in the listing at all, so no count of fallbacks shows them.
    if (hidden_ && helper_.now.empty())
        return Completeness::ownProcessesOnly;
    if (list.psFallbacks == 0)
        return Completeness::full;
    if (helper_.now.empty())
        return Completeness::ownProcessesOnly;
    size_t listed = std::max<size_t>(list.samples.size(), 1);
    return 20 * static_cast<size_t>(list.psFallbacks) <= listed ? Completeness::full
                                                                : Completeness::ownProcessesOnly;
}

} // namespace quorvel
