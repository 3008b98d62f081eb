#include "QuorvelCore/Sampling/ProcessList.hpp"

#include "QuorvelCore/Clock/MachTime.hpp"

#include <cmath>
#include <cstring>

namespace quorvel {
namespace {

double nanoseconds(std::uint64_t ticks)
{
    return static_cast<double>(MachTime::nanoseconds(ticks));
}

std::string_view recordNameView(const csi_proc& record)
{
    if (record.pid == 0)
        return "kernel_task";
    return std::string_view(record.name, strnlen(record.name, sizeof record.name));
}

std::string recordName(const csi_proc& record)
{
    return std::string(recordNameView(record));
}

std::uint64_t wallMicroseconds(const Clock* clock)
{
    double now = clock ? clock->now() : 0;
    return now > 0 ? static_cast<std::uint64_t>(std::floor(now * 1e6)) : 0;
}

} // namespace

ProcessList::Result ProcessList::build(SamplerReaders& readers, const Inputs& inputs)
{
    Result result;
    csysinfo::ProcessBuffer::Listing listing =
        buffer_.list([&readers] { return readers.processTotal(); },
                     [&readers, &inputs](csi_proc* out, int capacity) {
                         return readers.listProcesses(out, capacity, inputs.wantThreads);
                     });
    int count = listing.count;
    result.listingFailed = count <= 0;
    result.partial = listing.partial;
    order_.start();
    if (count > 0)
        result.samples.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        result.samples.push_back(sample(readers, inputs, listing.records[i], result));
    // Large enough to come from its own mapping: freed, it goes back to the system between passes.
    buffer_.release();

    prune(result.samples.size(), inputs.tick);
    lastPassNS_ = inputs.nowNS;
    lastPassWallUsec_ = wallMicroseconds(inputs.clock);
    return result;
}

ProcessList::Track ProcessList::freshTrack(const Inputs& inputs, const csi_proc& record)
{
    Track fresh;
    fresh.cpuTicks = record.cpu_ticks;
    fresh.energy = record.energy_nj;
    fresh.diskRead = record.disk_read;
    fresh.diskWrite = record.disk_write;
    fresh.at = inputs.nowNS;
    fresh.name = recordName(record);
    fresh.seen = inputs.tick;
    fresh.hasBaseline = record.has_rusage;
    fresh.hasDiskBaseline = record.has_io;
    fresh.shortName = recordName(record);
    return fresh;
}

ProcessSample ProcessList::sample(SamplerReaders& readers, const Inputs& inputs, const csi_proc& record,
                                  Result& result)
{
    ProcessKey key{record.pid, record.start_usec};
    std::pair<const ProcessKey, Track>* entry = order_.find(key);
    bool existed = entry != nullptr;
    if (!existed) {
        auto found = tracks_.find(key);
        existed = found != tracks_.end();
        entry = existed ? &*found : &*tracks_.emplace(key, freshTrack(inputs, record)).first;
    }
    order_.place(*entry);
    Track& track = entry->second;
    followExec(record, track);

    if (!track.path && track.pathAttempts < maxPathAttempts && record.pid >= 1) {
        ++track.pathAttempts;
        if (std::optional<std::string> path = readers.executablePath(record.pid)) {
            track.path = *path;
            std::string last = path->substr(path->find_last_of('/') + 1);
            if (!last.empty())
                track.name = last;
        } else if (track.pathAttempts == 1) {
            // Another user's process: its link is closed to us, its command line is not, and it holds the
            // whole name where the kernel's is cut at 15 bytes.
            if (std::optional<std::string> name = readers.commandName(record.pid))
                track.name = *name;
        }
    }

    if (inputs.responsibility && record.has_rusage && !track.responsible)
        track.responsible = readers.responsiblePid(record.pid);
    std::int32_t responsible = track.responsible.value_or(0);
    if (responsible > 0)
        result.responsible[record.pid] = responsible;

    ProcessSample sample;
    sample.pid = record.pid;
    sample.ppid = record.ppid;
    sample.uid = record.uid;
    sample.startTime = record.start_usec;
    sample.name = track.name;
    sample.path = track.path;

    const ProcessStatsWire* helperRecord = nullptr;
    if (!record.has_rusage && inputs.helper) {
        auto newer = inputs.helper->now.find(record.pid);
        if (newer != inputs.helper->now.end() && newer->second.startUsec == record.start_usec)
            helperRecord = &newer->second;
    }

    if (record.has_rusage) {
        sample.source = ProcessSample::Source::libproc;
        ownUsage(inputs, record, track, existed, sample);
        // Another user's disk bytes: only the helper may read them.
        if (!record.has_io && inputs.helper) {
            auto newer = inputs.helper->now.find(record.pid);
            if (newer != inputs.helper->now.end() && newer->second.startUsec == record.start_usec)
                helperDiskWrites(inputs, newer->second, sample);
        }
    } else if (helperRecord) {
        sample.source = ProcessSample::Source::helper;
        helperUsage(inputs, *helperRecord, sample);
    } else {
        sample.source = ProcessSample::Source::ps;
        ++result.psFallbacks;
        if (inputs.psRows) {
            auto row = inputs.psRows->find(record.pid);
            // ps's CPU column on Linux is the average over the process's whole life, not its current rate:
            // only its resident size is used.
            if (row != inputs.psRows->end())
                sample.rssApprox = row->second.rss;
        }
    }

    if (inputs.gpuByPid) {
        auto gpu = inputs.gpuByPid->find(record.pid);
        if (gpu != inputs.gpuByPid->end())
            sample.gpuPercent = gpu->second;
    }
    if (inputs.traffic) {
        auto rate = inputs.traffic->find(record.pid);
        bool known = rate != inputs.traffic->end();
        sample.netInBps = known ? rate->second.inBps : 0;
        sample.netOutBps = known ? rate->second.outBps : 0;
    }
    track.seen = inputs.tick;
    return sample;
}

void ProcessList::ownUsage(const Inputs& inputs, const csi_proc& record, Track& track, bool existed,
                           ProcessSample& sample) const
{
    sample.footprint = record.footprint;
    sample.peakFootprint = record.peak_footprint;
    if (record.threads >= 0)
        track.threads = record.threads;
    sample.threads = track.threads;
    sample.cpuSeconds = nanoseconds(record.cpu_ticks) / 1e9;
    bool energyRead = record.has_energy;

    // The process's own reading time when the table gives one, else the pass's.
    std::uint64_t now = inputs.readTimesOnUptime && record.read_ns != 0 ? record.read_ns : inputs.nowNS;
    if (existed && track.hasBaseline && now > track.at) {
        double dt = static_cast<double>(now - track.at);
        if (record.cpu_ticks >= track.cpuTicks) {
            double ofOneCore = nanoseconds(record.cpu_ticks - track.cpuTicks) / dt * 100;
            sample.cpuOfOneCore = ofOneCore;
            sample.cpuShare = ofOneCore / inputs.cores;
        }
        if (energyRead && record.energy_nj >= track.energy)
            sample.watts = static_cast<double>(record.energy_nj - track.energy) / dt;
        if (record.has_io && track.hasDiskBaseline) {
            if (record.disk_read >= track.diskRead)
                sample.diskReadBps = static_cast<double>(record.disk_read - track.diskRead) / (dt / 1e9);
            if (record.disk_write >= track.diskWrite)
                sample.diskWriteBps = static_cast<double>(record.disk_write - track.diskWrite) / (dt / 1e9);
        }
    } else if (!existed && lastPassNS_ != 0 && inputs.nowNS > lastPassNS_ &&
               record.start_usec >= lastPassWallUsec_) {
        // Started since the previous pass: everything it used, it used since then.
        double dt = static_cast<double>(inputs.nowNS - lastPassNS_);
        double ofOneCore = nanoseconds(record.cpu_ticks) / dt * 100;
        sample.cpuOfOneCore = ofOneCore;
        sample.cpuShare = ofOneCore / inputs.cores;
        if (energyRead)
            sample.watts = static_cast<double>(record.energy_nj) / dt;
    }

    track.cpuTicks = record.cpu_ticks;
    track.energy = record.energy_nj;
    track.diskRead = record.disk_read;
    track.diskWrite = record.disk_write;
    track.at = now;
    track.hasBaseline = true;
    track.hasDiskBaseline = record.has_io;
}

void ProcessList::followExec(const csi_proc& record, Track& track)
{
    std::string_view shortName = recordNameView(record);
    if (shortName == track.shortName)
        return;
    // A new short name: the process ran exec (nice, env, sh -c, a script's exec) or renamed itself. A known
    // path is read again (a rename keeps it, so nothing else changes); without one the name follows.
    track.shortName = shortName;
    track.name = shortName;
    track.pathAttempts = 0; // the path, or the command line's name, is read again
    if (track.path) {
        track.path.reset();
        track.responsible.reset();
    }
}

void ProcessList::helperDiskWrites(const Inputs& inputs, const ProcessStatsWire& newer, ProcessSample& sample)
{
    const HelperBatches& helper = *inputs.helper;
    auto older = helper.before.find(newer.pid);
    if (older == helper.before.end() || older->second.startUsec != newer.startUsec ||
        helper.beforeAt >= helper.nowAt || newer.diskWrite < older->second.diskWrite)
        return;
    double dt = static_cast<double>(helper.nowAt - helper.beforeAt);
    sample.diskWriteBps = static_cast<double>(newer.diskWrite - older->second.diskWrite) / (dt / 1e9);
}

void ProcessList::helperUsage(const Inputs& inputs, const ProcessStatsWire& newer, ProcessSample& sample)
{
    sample.footprint = newer.footprint;
    if (newer.threads >= 0)
        sample.threads = newer.threads;
    sample.cpuSeconds = nanoseconds(newer.cpuTicks) / 1e9;

    const HelperBatches& helper = *inputs.helper;
    auto older = helper.before.find(newer.pid);
    if (older == helper.before.end() || older->second.startUsec != newer.startUsec ||
        helper.beforeAt >= helper.nowAt || newer.cpuTicks < older->second.cpuTicks)
        return;
    double dt = static_cast<double>(helper.nowAt - helper.beforeAt);
    double ofOneCore = nanoseconds(newer.cpuTicks - older->second.cpuTicks) / dt * 100;
    sample.cpuOfOneCore = ofOneCore;
    sample.cpuShare = ofOneCore / inputs.cores;
    // Linux has no per-process energy counter, so the helper's energy is always 0: no watts from it.
    if (newer.energyNJ > 0 && newer.energyNJ >= older->second.energyNJ)
        sample.watts = static_cast<double>(newer.energyNJ - older->second.energyNJ) / dt;
    if (newer.diskWrite >= older->second.diskWrite)
        sample.diskWriteBps = static_cast<double>(newer.diskWrite - older->second.diskWrite) / (dt / 1e9);
}

void ProcessList::prune(size_t listed, std::uint64_t tick)
{
    if (tracks_.size() <= listed + pruneSlack)
        return;
    std::erase_if(tracks_, [tick](const auto& entry) { return entry.second.seen != tick; });
}

} // namespace quorvel
