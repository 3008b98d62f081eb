#include "CSysInfo/ProcessTable.hpp"

#include "CSysInfo/FileRead.hpp"
#include "CSysInfo/ProcFiles.hpp"
#include "CSysInfo/SysRoot.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace quorvel::csysinfo {
namespace {

void closeDescriptor(int* fd, size_t* kept)
{
    if (*fd >= 0) {
        close(*fd);
        *fd = -1;
        --*kept;
    }
}

// Frees the array's storage. `array = {}` would only empty it: braces pick the initializer-list assignment,
// which keeps the capacity.
template <typename Array> void giveBack(Array& array)
{
    Array().swap(array);
}

// An open or read that failed because the process is gone: its folder no longer exists (ENOENT), or a kept
// descriptor's process ended (ESRCH). Anything else (out of descriptors, no permission) says nothing about
// it.
bool processGone(int error)
{
    return error == ENOENT || error == ESRCH;
}

constexpr size_t statTextSize = 1024;
constexpr size_t schedstatTextSize = 96;
constexpr size_t statusTextSize = 8192; // status with a long Groups line

// Room for the processes a busy machine starts before the table next grows; each entry is kept for a
// process's whole life, so the room is kept small.
size_t withHeadroom(size_t entries)
{
    return entries + entries / 16 + 64;
}

} // namespace

ProcessTable::~ProcessTable()
{
    reset();
}

void ProcessTable::reset()
{
    for (Entry& entry : entries_)
        closeEntry(entry);
    // Given back, not only emptied: a reset table costs nothing until it lists again.
    giveBack(entries_);
    giveBack(ended_);
    giveBack(endedForNextPass_);
    giveBack(overflow_);
    std::unordered_map<int32_t, std::string>().swap(longNames_);
    lastTotal_ = -1;
    listing_.reset();
    if (procFd_ >= 0) {
        close(procFd_);
        procFd_ = -1;
    }
    keptStat_ = keptSched_ = 0;
}

bool ProcessTable::openProcDirectory()
{
    if (generation_ != rootGeneration()) {
        reset();
        generation_ = rootGeneration();
    }
    if (procFd_ >= 0)
        return true;
    char path[PATH_MAX];
    if (!rootPath(path, sizeof path, "proc"))
        return false;
    procFd_ = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return procFd_ >= 0;
}

bool ProcessTable::listProcesses()
{
    switch (listing_.update(procFd_, pass_)) {
    case PidListing::Result::Failed:
        return false;
    case PidListing::Result::Unchanged:
        break;
    case PidListing::Result::Range:
        addEntries(listing_.pids());
        break;
    case PidListing::Result::Whole:
        mergeEntries(listing_.pids());
        break;
    }
    return true;
}

void ProcessTable::mergeEntries(const std::vector<int32_t>& pids)
{
    // In place, in two sweeps over arrays both in pid order, so a pass needs no second array as large as the
    // table. First the processes no longer listed are closed and the rest moved down over them...
    size_t kept = 0;
    size_t listed = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        while (listed < pids.size() && pids[listed] < entry.pid)
            ++listed;
        if (listed < pids.size() && pids[listed] == entry.pid) {
            if (kept != i)
                entries_[kept] = entry;
            ++kept;
            ++listed;
        } else {
            ended_.push_back(entry.pid);
            closeEntry(entry);
            forgetName(entry);
        }
    }
    if (kept == pids.size()) { // no new process: the common case
        entries_.resize(kept);
        return;
    }
    // ...then the new ones are put in their places from the top down, moving each kept entry up at most once.
    if (pids.size() > entries_.capacity())
        entries_.reserve(withHeadroom(pids.size()));
    entries_.resize(pids.size());
    size_t from = kept;
    for (size_t to = pids.size(); to > from;) {
        --to;
        if (from > 0 && entries_[from - 1].pid == pids[to]) {
            entries_[to] = entries_[--from];
        } else {
            entries_[to] = Entry{};
            entries_[to].pid = pids[to];
        }
    }
}

void ProcessTable::addEntries(const std::vector<int32_t>& pids)
{
    // Pids listed that the table does not hold yet, put in their places from the top down. They are mostly
    // above every pid held, so few entries move.
    size_t fresh = 0;
    auto byPid = [](const Entry& entry, int32_t pid) { return entry.pid < pid; };
    auto held = [&](int32_t pid) {
        auto at = std::lower_bound(entries_.begin(), entries_.end(), pid, byPid);
        return at != entries_.end() && at->pid == pid;
    };
    for (int32_t pid : pids)
        fresh += held(pid) ? 0 : 1;
    if (fresh == 0)
        return;
    size_t size = entries_.size() + fresh;
    if (size > entries_.capacity())
        entries_.reserve(withHeadroom(size));
    size_t from = entries_.size();
    entries_.resize(size);
    size_t next = pids.size();
    for (size_t to = size; to > from;) {
        while (next > 0 && from > 0 && entries_[from - 1].pid == pids[next - 1])
            --next; // held already
        --to;
        if (next == 0 || (from > 0 && entries_[from - 1].pid > pids[next - 1])) {
            entries_[to] = entries_[--from];
        } else {
            entries_[to] = Entry{};
            entries_[to].pid = pids[--next];
        }
    }
}

void ProcessTable::dropGoneEntries()
{
    for (Entry& entry : entries_)
        if (entry.gone)
            forgetName(entry);
    auto gone =
        std::remove_if(entries_.begin(), entries_.end(), [](const Entry& entry) { return entry.gone; });
    entries_.erase(gone, entries_.end());
}

bool ProcessTable::parentEnded(int32_t ppid) const
{
    return std::binary_search(ended_.begin(), ended_.end(), ppid);
}

void ProcessTable::noteEnded(int32_t pid)
{
    auto at = std::lower_bound(ended_.begin(), ended_.end(), pid);
    if (at == ended_.end() || *at != pid)
        ended_.insert(at, pid);
}

void ProcessTable::raiseDescriptorLimit(size_t processes)
{
    // One kept descriptor per process, and room left for the rest of the program.
    size_t wanted = processes + processes / 8 + 1024;
    if (descriptorBudget_ != 0 && descriptorBudget_ + 512 >= wanted)
        return;
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        struct rlimit raised = limit;
        raised.rlim_cur =
            (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted) ? wanted : limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    size_t current = limit.rlim_cur == RLIM_INFINITY ? wanted : static_cast<size_t>(limit.rlim_cur);
    descriptorBudget_ = current > 1024 ? current - 512 : current / 2;
}

ssize_t ProcessTable::readKept(int* fd, size_t* kept, int32_t pid, const char* file, char* text, size_t size,
                               bool keep)
{
    char relative[32];
    if (*fd < 0) {
        snprintf(relative, sizeof relative, "%d/%s", pid, file);
        int opened = openat(procFd_, relative, O_RDONLY | O_CLOEXEC);
        if (opened < 0)
            return -1;
        if (!keep) {
            ssize_t got = preadText(opened, text, size);
            close(opened);
            return got;
        }
        *fd = opened;
        ++*kept;
    }
    return preadText(*fd, text, size);
}

bool ProcessTable::readStat(Entry& entry, char* text, size_t size, ssize_t* length)
{
    // stat is kept only where it is read every pass: a process of several threads, whose schedstat covers its
    // main thread alone. A process seen for the first time is not known to be one yet.
    bool everyPass = entry.seen && (entry.threads != 1 || entry.noRunTime);
    if (everyPass)
        closeDescriptor(&entry.schedFd, &keptSched_);
    else
        closeDescriptor(&entry.statFd, &keptStat_);
    bool keep = everyPass && keptDescriptors() < descriptorBudget_;
    errno = 0; // an empty read sets none
    *length = readKept(&entry.statFd, &keptStat_, entry.pid, "stat", text, size, keep);
    if (*length > 0)
        return true;
    // A kept descriptor of a process that ended fails; the pid may already belong to a new process.
    if (entry.statFd < 0 && !entry.seen) {
        entry.gone = processGone(errno);
        return false;
    }
    if (entry.seen)
        noteEnded(entry.pid); // its children were handed on
    closeEntry(entry);
    forgetUsage(entry);
    errno = 0;
    *length = readKept(&entry.statFd, &keptStat_, entry.pid, "stat", text, size, keep);
    if (*length > 0)
        return true;
    entry.gone = entry.statFd < 0 && processGone(errno);
    return false;
}

bool ProcessTable::statStillHolds(Entry& entry, bool* runTimeRead)
{
    *runTimeRead = false;
    // Another thread's CPU time is not in the main thread's run time.
    if (!entry.seen || entry.threads != 1 || entry.noRunTime || parentEnded(entry.ppid))
        return false;
    if (entry.schedFd < 0 && keptDescriptors() >= descriptorBudget_)
        return false; // opening schedstat each pass would cost more than it saves
    char text[schedstatTextSize];
    ssize_t length = readKept(&entry.schedFd, &keptSched_, entry.pid, "schedstat", text, sizeof text, true);
    uint64_t runTime = 0;
    if (length <= 0 || !parseRunTime(text, static_cast<size_t>(length), &runTime) || runTime == 0) {
        // No schedstat here (or no run times kept): stat tells, every pass. A process that ended is dropped
        // when its stat does not read either.
        entry.noRunTime = true;
        closeDescriptor(&entry.schedFd, &keptSched_);
        return false;
    }
    bool ran = runTime != entry.runTime;
    entry.runTime = runTime; // stat, when read now, is read after this run time
    entry.ioAtRunTime = entry.ioAtRunTime && !ran;
    *runTimeRead = true;
    closeDescriptor(&entry.statFd, &keptStat_); // schedstat is this process's every-pass file now
    return !ran;
}

void ProcessTable::refreshCostlyFiles(Entry& entry, uid_t caller, bool runTimeRead, char* text, size_t size)
{
    // The costlier files are read only when the process ran or at the idle cadence, so they are opened for
    // the read and closed again: every open /proc file holds a page of kernel memory for its text.
    int none = -1;
    size_t unused = 0;
    ssize_t length = readKept(&none, &unused, entry.pid, "status", text, size, false);
    StatusFields status;
    if (length > 0 && parseStatus(text, static_cast<size_t>(length), &status)) {
        entry.hasStatus = true;
        entry.uid = status.effectiveUid;
        entry.footprint = status.footprint;
        entry.peakFootprint = status.peakFootprint;
        entry.contextSwitches = status.contextSwitches;
    }
    // Decided on the uid just read: a process that changed user is no longer (or now) the caller's own.
    bool own = caller == 0 || (entry.hasStatus && entry.uid == caller);
    if (!own)
        return;
    // A process's disk bytes move only while it runs (its own reads and the pages it dirties, and the bytes
    // of children it reaps), so they stand while its run time does.
    if (entry.hasIo && runTimeRead && entry.ioAtRunTime)
        return;
    // io is readable only for processes we may trace; elsewhere the counters stay 0.
    length = readKept(&none, &unused, entry.pid, "io", text, size, false);
    IoFields io;
    if (length > 0 && parseIo(text, static_cast<size_t>(length), &io)) {
        entry.hasIo = true;
        entry.diskRead = io.readBytes;
        entry.diskWrite = io.writeBytes;
        entry.ioAtRunTime = runTimeRead;
    }
}

bool ProcessTable::readEntry(Entry& entry, csi_proc* slot, bool wantThreads, uid_t caller)
{
    char text[statusTextSize];
    ssize_t length = 0;
    bool idleDue = (pass_ + static_cast<unsigned>(entry.pid)) % idleRefreshPasses == 0;
    bool runTimeRead = false;
    // The entry's stat still holds, or the one read now.
    StatFields read;
    bool held = statStillHolds(entry, &runTimeRead);
    if (!held && (!readStat(entry, text, statTextSize, &length) ||
                  !parseStat(text, static_cast<size_t>(length), &read)))
        return false;
    // The moment of this process's own reading: its rate is its CPU time over the time between two of them,
    // however long the rest of the pass took.
    struct timespec now {};
    uint64_t readAt =
        clock_gettime(CLOCK_MONOTONIC, &now) == 0
            ? static_cast<uint64_t>(now.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(now.tv_nsec)
            : 0;
    if (!held && entry.seen && entry.startTicks != read.startTicks) {
        // Same pid, another process: nothing cached belongs to it, and the old one's children were handed on.
        noteEnded(entry.pid);
        closeDescriptor(&entry.schedFd, &keptSched_);
        forgetUsage(entry);
    }
    char state = held ? entry.state : read.state;
    uint64_t cpuTicks = held ? entry.cpuTicks : read.cpuTicks;
    if (state == 'Z')
        noteEnded(entry.pid);
    bool firstSight = !entry.seen;
    bool cpuMoved = cpuTicks != entry.cpuTicks;
    uint64_t cpuBefore = firstSight || cpuTicks < entry.cpuTicks ? 0 : entry.cpuTicks;
    entry.cpuSinceLastPass = ticksToNanoseconds(cpuTicks - cpuBefore);
    entry.seen = true;
    if (!held)
        keepStat(entry, read);

    if (firstSight || cpuMoved || idleDue || !entry.hasStatus)
        refreshCostlyFiles(entry, caller, runTimeRead, text, sizeof text);

    memset(slot, 0, sizeof *slot);
    slot->pid = entry.pid;
    slot->ppid = entry.ppid;
    slot->start_usec = startMicroseconds(entry.startTicks);
    copyName(entry, slot->name);
    slot->threads = -1;
    if (entry.hasStatus) {
        slot->uid = entry.uid;
    } else {
        // A /proc file belongs to the process's user.
        struct stat owner {};
        int kept = entry.statFd >= 0 ? entry.statFd : entry.schedFd;
        slot->uid = (kept >= 0 && fstat(kept, &owner) == 0) ? owner.st_uid : 0;
    }
    // stat and status are readable for every process: CPU time, memory and threads of all of them. Disk
    // bytes are only the caller's to read (ptrace rules), or everyone's for root.
    if (entry.hasStatus) {
        slot->has_rusage = true;
        slot->cpu_ticks = ticksToNanoseconds(entry.cpuTicks);
        slot->read_ns = readAt;
        slot->footprint = entry.footprint;
        slot->peak_footprint = entry.peakFootprint;
        slot->wakeups = entry.contextSwitches;
        if (wantThreads)
            slot->threads = entry.threads;
        if (caller == 0 || entry.uid == caller) {
            slot->has_io = entry.hasIo;
            slot->disk_read = entry.diskRead;
            slot->disk_write = entry.diskWrite;
        }
    }
    return true;
}

int ProcessTable::list(csi_proc* out, int capacity, bool wantThreads)
{
    if (out == nullptr || capacity <= 0)
        return 0;
    ended_.clear();
    if (!openProcDirectory() || !listProcesses())
        return 0;
    ended_.insert(ended_.end(), endedForNextPass_.begin(), endedForNextPass_.end());
    endedForNextPass_.clear();
    std::sort(ended_.begin(), ended_.end());
    ended_.erase(std::unique(ended_.begin(), ended_.end()), ended_.end());
    raiseDescriptorLimit(entries_.size());
    ++pass_;
    uid_t caller = callerUid();
    int written = 0;
    overflow_.clear();
    bool anyGone = false;
    for (Entry& entry : entries_) {
        if (written < capacity) {
            if (readEntry(entry, &out[written], wantThreads, caller))
                ++written;
        } else {
            Overflow spilled{};
            if (readEntry(entry, &spilled.record, wantThreads, caller)) {
                spilled.cpuSinceLastPass = entry.cpuSinceLastPass;
                overflow_.push_back(spilled);
            }
        }
        if (entry.gone || entry.state == 'Z')
            endedForNextPass_.push_back(entry.pid);
        anyGone = anyGone || entry.gone;
    }
    lastTotal_ = written + static_cast<int>(overflow_.size());
    if (!overflow_.empty())
        written = keepMostActive(out, capacity, written);
    if (anyGone)
        dropGoneEntries();
    shrinkToMachine();
    return written;
}

int ProcessTable::total()
{
    if (lastTotal_ >= 0)
        return lastTotal_;
    if (!openProcDirectory() || !listing_.listWhole(procFd_))
        return 0;
    return static_cast<int>(listing_.pids().size());
}

int ProcessTable::keepMostActive(csi_proc* out, int capacity, int written)
{
    auto byPid = [](const Entry& entry, int32_t pid) { return entry.pid < pid; };
    for (int i = 0; i < written; ++i) {
        auto entry = std::lower_bound(entries_.begin(), entries_.end(), out[i].pid, byPid);
        uint64_t cpu = entry != entries_.end() && entry->pid == out[i].pid ? entry->cpuSinceLastPass : 0;
        overflow_.push_back(Overflow{out[i], cpu});
    }
    auto busier = [](const Overflow& a, const Overflow& b) {
        if (a.cpuSinceLastPass != b.cpuSinceLastPass)
            return a.cpuSinceLastPass > b.cpuSinceLastPass;
        if (a.record.footprint != b.record.footprint)
            return a.record.footprint > b.record.footprint;
        return a.record.pid < b.record.pid;
    };
    auto kept = overflow_.begin() + capacity;
    std::nth_element(overflow_.begin(), kept, overflow_.end(), busier);
    std::sort(overflow_.begin(), kept,
              [](const Overflow& a, const Overflow& b) { return a.record.pid < b.record.pid; });
    for (int i = 0; i < capacity; ++i)
        out[i] = overflow_[static_cast<size_t>(i)].record;
    giveBack(
        overflow_); // a machine past the caller's capacity is rare: its spill is not kept for the next pass
    return capacity;
}

void ProcessTable::shrinkToMachine()
{
    // Arrays sized for a peak (a build of thousands of processes) are given back once the machine is well
    // below it; a little headroom stays so a machine that wavers does not reallocate every pass.
    auto oversized = [](size_t capacity, size_t used) { return capacity > 2 * used + 256; };
    if (oversized(entries_.capacity(), entries_.size()))
        entries_.shrink_to_fit();
    if (oversized(ended_.capacity(), ended_.size()))
        ended_.shrink_to_fit();
}

void ProcessTable::keepStat(Entry& entry, const StatFields& stat)
{
    entry.ppid = stat.ppid;
    entry.threads = stat.threads;
    entry.cpuTicks = stat.cpuTicks;
    entry.startTicks = stat.startTicks;
    entry.state = stat.state;
    size_t length = strnlen(stat.name, sizeof stat.name);
    if (length < sizeof entry.name) {
        forgetName(entry);
        memcpy(entry.name, stat.name, length);
        memset(entry.name + length, 0, sizeof entry.name - length);
        return;
    }
    longNames_[entry.pid].assign(stat.name, length);
    entry.longName = true;
    entry.name[0] = 0;
}

void ProcessTable::forgetName(Entry& entry)
{
    if (entry.longName) {
        longNames_.erase(entry.pid);
        entry.longName = false;
    }
}

void ProcessTable::copyName(const Entry& entry, char* out) const
{
    if (!entry.longName) {
        memcpy(out, entry.name, sizeof entry.name);
        return;
    }
    auto name = longNames_.find(entry.pid);
    if (name != longNames_.end())
        memcpy(out, name->second.data(), std::min(name->second.size(), size_t{CSI_NAME_SIZE - 1}));
}

void ProcessTable::closeEntry(Entry& entry)
{
    closeDescriptor(&entry.statFd, &keptStat_);
    closeDescriptor(&entry.schedFd, &keptSched_);
}

void ProcessTable::forgetUsage(Entry& entry)
{
    forgetName(entry);
    int32_t pid = entry.pid;
    int statFd = entry.statFd;
    int schedFd = entry.schedFd;
    entry = Entry{};
    entry.pid = pid;
    entry.statFd = statFd;
    entry.schedFd = schedFd;
}

} // namespace quorvel::csysinfo
