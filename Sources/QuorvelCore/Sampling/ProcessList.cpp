#include "QuorvelCore/Sampling/ProcessList.hpp"

#include "QuorvelCore/Clock/MachTime.hpp"
#include "QuorvelCore/Model/KeyOrder.hpp"

#include <algorithm>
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
    return std::string_view(record.name, strnlen(record.name, sizeof record.name));
}

// CPU counters in whole clock ticks, read a few milliseconds apart from the clock they are divided by, can add
// up to a little more than the time between two reads: a process never runs on more cores than it has threads,
// nor than the machine has.
double cappedOfOneCore(double ofOneCore, std::int32_t threads, int cores)
{
    double most = 100.0 * std::max(cores, 1);
    if (threads >= 1)
        most = std::min(most, 100.0 * threads);
    return std::min(ofOneCore, most);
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
    addNewTracks(inputs, listing.records, count);
    cursor_ = 0;
    if (count > 0)
        result.samples.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        result.samples.push_back(sample(readers, inputs, listing.records[i], result));
    // Freed as soon as its records are read: the rest of the pass (the rows' copies) reuses its memory.
    buffer_.release();

    prune(result.samples.size(), inputs.tick);
    lastPassNS_ = inputs.nowNS;
    lastPassWallUsec_ = wallMicroseconds(inputs.clock);
    return result;
}

void ProcessList::addNewTracks(const Inputs& inputs, const csi_proc* records, int count)
{
    // The listed processes without a track, found by walking the listing alongside the tracks (both in key
    // order)...
    std::vector<std::pair<ProcessKey, int>> added;
    cursor_ = 0;
    for (int i = 0; i < count; ++i) {
        ProcessKey key{records[i].pid, records[i].start_usec};
        size_t at = seek(key);
        if (at == tracks_.size() || tracks_[at].key() != key)
            added.emplace_back(key, i);
    }
    // ...each made from its first record and put in its place.
    keyorder::insert(
        tracks_, added, [](const Track& track) { return track.key(); },
        [](const std::pair<ProcessKey, int>& item) { return item.first; },
        [&](const std::pair<ProcessKey, int>& item) { return freshTrack(inputs, records[item.second]); });
}

size_t ProcessList::seek(const ProcessKey& key)
{
    return keyorder::seek(tracks_, cursor_, key, [](const Track& track) { return track.key(); });
}

ProcessList::Track ProcessList::freshTrack(const Inputs& inputs, const csi_proc& record)
{
    Track fresh;
    fresh.pid = record.pid;
    fresh.start = record.start_usec;
    fresh.cpuTicks = record.cpu_ticks;
    fresh.energy = record.energy_nj;
    fresh.diskRead = record.disk_read;
    fresh.diskWrite = record.disk_write;
    fresh.at = inputs.nowNS;
    fresh.name = texts_.hold(recordNameView(record));
    fresh.shortName = texts_.share(fresh.name);
    fresh.seen = static_cast<std::uint32_t>(inputs.tick);
    fresh.hasBaseline = record.has_rusage;
    fresh.hasDiskBaseline = record.has_io;
    fresh.fresh = true;
    return fresh;
}

ProcessSample ProcessList::sample(SamplerReaders& readers, const Inputs& inputs, const csi_proc& record,
                                  Result& result)
{
    // Every listed process has its track: addNewTracks made the missing ones.
    Track& track = tracks_[seek(ProcessKey{record.pid, record.start_usec})];
    bool existed = !track.fresh;
    track.fresh = false;
    followExec(record, track);

    if (track.path == StringPool::none && track.pathAttempts < maxPathAttempts && record.pid >= 1) {
        ++track.pathAttempts;
        if (std::optional<std::string> path = readers.executablePath(record.pid)) {
            track.path = texts_.hold(*path);
            std::string_view last = std::string_view(*path).substr(path->find_last_of('/') + 1);
            if (!last.empty())
                texts_.replace(track.name, last);
        } else if (track.pathAttempts == 1) {
            // Another user's process: its link is closed to us, its command line is not, and it holds the
            // whole name where the kernel's is cut at 15 bytes. The link stays closed for this program, so it
            // is not asked again until the process runs another.
            if (std::optional<std::string> name = readers.commandName(record.pid)) {
                texts_.replace(track.name, *name);
                track.pathAttempts = maxPathAttempts;
            }
        }
    }

    if (inputs.responsibility && record.has_rusage && track.responsible == notAsked)
        track.responsible = readers.responsiblePid(record.pid);
    if (track.responsible > 0)
        result.responsible[record.pid] = track.responsible;

    ProcessSample sample;
    sample.pid = record.pid;
    sample.ppid = record.ppid;
    sample.uid = record.uid;
    sample.startTime = record.start_usec;
    sample.name = texts_.text(track.name);
    if (track.path != StringPool::none)
        sample.path = texts_.text(track.path);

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
    track.seen = static_cast<std::uint32_t>(inputs.tick);
    return sample;
}

void ProcessList::ownUsage(const Inputs& inputs, const csi_proc& record, Track& track, bool existed,
                           ProcessSample& sample) const
{
    sample.footprint = record.footprint;
    sample.peakFootprint = record.peak_footprint;
    if (record.threads >= 0)
        track.threads = record.threads;
    if (track.threads >= 0)
        sample.threads = track.threads;
    sample.cpuSeconds = nanoseconds(record.cpu_ticks) / 1e9;
    bool energyRead = record.has_energy;

    // The process's own reading time when the table gives one, else the pass's.
    std::uint64_t now = inputs.readTimesOnUptime && record.read_ns != 0 ? record.read_ns : inputs.nowNS;
    if (existed && track.hasBaseline && now > track.at) {
        double dt = static_cast<double>(now - track.at);
        if (record.cpu_ticks >= track.cpuTicks) {
            double ofOneCore =
                cappedOfOneCore(nanoseconds(record.cpu_ticks - track.cpuTicks) / dt * 100, track.threads, inputs.cores);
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
        double ofOneCore = cappedOfOneCore(nanoseconds(record.cpu_ticks) / dt * 100, track.threads, inputs.cores);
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
    if (shortName == texts_.text(track.shortName))
        return;
    // A new short name: the process ran exec (nice, env, sh -c, a script's exec) or renamed itself. A known
    // path is read again (a rename keeps it, so nothing else changes); without one the name follows.
    texts_.replace(track.shortName, shortName);
    texts_.release(track.name);
    track.name = texts_.share(track.shortName);
    track.pathAttempts = 0; // the path, or the command line's name, is read again
    if (track.path != StringPool::none) {
        texts_.release(track.path);
        track.path = StringPool::none;
        track.responsible = notAsked;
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
    double ofOneCore =
        cappedOfOneCore(nanoseconds(newer.cpuTicks - older->second.cpuTicks) / dt * 100, newer.threads, inputs.cores);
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
    auto stale = [seen = static_cast<std::uint32_t>(tick)](const Track& track) { return track.seen != seen; };
    for (const Track& track : tracks_) {
        if (stale(track)) {
            texts_.release(track.path);
            texts_.release(track.name);
            texts_.release(track.shortName);
        }
    }
    std::erase_if(tracks_, stale);
    // Room kept for a peak (a build of thousands of processes) is given back once the machine is well below
    // it.
    if (tracks_.capacity() > 2 * tracks_.size() + 256)
        tracks_.shrink_to_fit();
}

} // namespace quorvel
