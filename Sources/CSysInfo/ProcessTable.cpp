#include "CSysInfo/ProcessTable.hpp"

#include "CSysInfo/FileRead.hpp"
#include "CSysInfo/ProcFiles.hpp"
#include "CSysInfo/SysRoot.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace quorvel::csysinfo {
namespace {

struct LinuxDirent64 {
    uint64_t inode;
    int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[];
};

bool parsePid(const char* name, int32_t* pid)
{
    if (name[0] < '1' || name[0] > '9')
        return false;
    int64_t value = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX)
            return false;
    }
    *pid = static_cast<int32_t>(value);
    return true;
}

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

// The number after "\nprocesses " in /proc/stat's text; false when there is none or it is 0 (no kernel that
// has booted far enough to be read has made no process: a 0 is a stand-in, not a count).
bool parseForkCount(const char* text, size_t length, uint64_t* forks)
{
    static constexpr char key[] = "\nprocesses ";
    const char* end = text + length;
    const char* line = static_cast<const char*>(memmem(text, length, key, sizeof key - 1));
    if (line == nullptr)
        return false;
    uint64_t value = 0;
    const char* p = line + sizeof key - 1;
    const char* digits = p;
    for (; p < end && *p >= '0' && *p <= '9' && p - digits < 20; ++p)
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    if (p == digits || (p < end && *p != '\n'))
        return false;
    *forks = value;
    return value > 0;
}

constexpr size_t direntBufferSize = 64 * 1024;
// /proc/stat is printed whole on each read and grows with the machine's CPUs and interrupts; past this the
// fork count is not read and every pass lists.
constexpr size_t procStatLimit = 1024 * 1024;
constexpr size_t statTextSize = 1024;
constexpr size_t schedstatTextSize = 96;
constexpr size_t statusTextSize = 8192; // status with a long Groups line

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
    giveBack(pids_);
    giveBack(ended_);
    giveBack(endedForNextPass_);
    giveBack(overflow_);
    giveBack(direntBuffer_);
    lastTotal_ = -1;
    for (int* fd : {&procFd_, &procStatFd_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
    keptDescriptors_ = 0;
    listed_ = false;
    listings_ = 0;
    othersHidden_ = -1;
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

bool ProcessTable::readForkCount(uint64_t* forks)
{
    if (procStatFd_ < 0) {
        char path[PATH_MAX];
        if (!rootPath(path, sizeof path, "proc/stat") || (procStatFd_ = openRegular(path)) < 0)
            return false;
    }
    // The listing's buffer is free until the listing.
    if (direntBuffer_.empty())
        direntBuffer_.resize(direntBufferSize);
    for (;;) {
        ssize_t length = preadText(procStatFd_, direntBuffer_.data(), direntBuffer_.size());
        if (length <= 0)
            return false;
        if (static_cast<size_t>(length) + 1 < direntBuffer_.size())
            return parseForkCount(direntBuffer_.data(), static_cast<size_t>(length), forks);
        if (direntBuffer_.size() >= procStatLimit)
            return false; // the count may be past what was read
        direntBuffer_.resize(direntBuffer_.size() * 2);
    }
}

bool ProcessTable::listingStillHolds(bool forksKnown, uint64_t forks)
{
    if (!listed_ || !forksKnown || forks != forksAtListing_ || pass_ - listedPass_ >= relistPasses)
        return false;
    // With other users' processes hidden, one comes into sight without a fork when it changes to our user.
    if (othersHidden_ < 0)
        othersHidden_ = csi_processes_hidden() != 0 ? 1 : 0;
    return othersHidden_ == 0;
}

bool ProcessTable::enumeratePids()
{
    if (direntBuffer_.empty())
        direntBuffer_.resize(direntBufferSize);
    if (lseek(procFd_, 0, SEEK_SET) < 0)
        return false;
    pids_.clear();
    for (;;) {
        long got = syscall(SYS_getdents64, procFd_, direntBuffer_.data(), direntBuffer_.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        for (long offset = 0; offset < got;) {
            auto* entry = reinterpret_cast<LinuxDirent64*>(direntBuffer_.data() + offset);
            int32_t pid = 0;
            if ((entry->type == DT_DIR || entry->type == DT_UNKNOWN) && parsePid(entry->name, &pid))
                pids_.push_back(pid);
            offset += entry->length;
        }
    }
    // procfs lists processes in pid order; a fixture directory does not.
    if (!std::is_sorted(pids_.begin(), pids_.end()))
        std::sort(pids_.begin(), pids_.end());
    return true;
}

void ProcessTable::mergeEntries()
{
    // In place, in two sweeps over arrays both in pid order, so a pass needs no second array as large as the
    // table. First the processes no longer listed are closed and the rest moved down over them...
    size_t kept = 0;
    size_t listed = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        while (listed < pids_.size() && pids_[listed] < entry.pid)
            ++listed;
        if (listed < pids_.size() && pids_[listed] == entry.pid) {
            if (kept != i)
                entries_[kept] = entry;
            ++kept;
            ++listed;
        } else {
            ended_.push_back(entry.pid);
            closeEntry(entry);
        }
    }
    if (kept == pids_.size()) { // no new process: the common case
        entries_.resize(kept);
        return;
    }
    // ...then the new ones are put in their places from the top down, moving each kept entry up at most once.
    if (pids_.size() > entries_.capacity())
        entries_.reserve(pids_.size() + pids_.size() / 8 + 64);
    entries_.resize(pids_.size());
    size_t from = kept;
    for (size_t to = pids_.size(); to > from;) {
        --to;
        if (from > 0 && entries_[from - 1].pid == pids_[to]) {
            entries_[to] = entries_[--from];
        } else {
            entries_[to] = Entry{};
            entries_[to].pid = pids_[to];
        }
    }
}

void ProcessTable::dropGoneEntries()
{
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
    // Up to four kept descriptors per process, and room left for the rest of the program.
    size_t wanted = processes * 4 + 1024;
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

ssize_t ProcessTable::readKept(int* fd, int32_t pid, const char* file, char* text, size_t size, bool keep)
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
        ++keptDescriptors_;
    }
    return preadText(*fd, text, size);
}

bool ProcessTable::readStat(Entry& entry, char* text, size_t size, ssize_t* length)
{
    bool keep = keptDescriptors_ < descriptorBudget_;
    errno = 0; // an empty read sets none
    *length = readKept(&entry.statFd, entry.pid, "stat", text, size, keep);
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
    *length = readKept(&entry.statFd, entry.pid, "stat", text, size, keep);
    if (*length > 0)
        return true;
    entry.gone = entry.statFd < 0 && processGone(errno);
    return false;
}

bool ProcessTable::statStillHolds(Entry& entry, bool idleDue)
{
    // Another thread's CPU time is not in the main thread's run time.
    if (!entry.seen || entry.stat.threads != 1 || idleDue || parentEnded(entry.stat.ppid))
        return false;
    bool keep = keptDescriptors_ + entries_.size() < descriptorBudget_;
    if (entry.schedFd < 0 && !keep)
        return false; // opening schedstat each pass would cost more than it saves
    char text[schedstatTextSize];
    ssize_t length = readKept(&entry.schedFd, entry.pid, "schedstat", text, sizeof text, true);
    uint64_t runTime = 0;
    if (length <= 0 || !parseRunTime(text, static_cast<size_t>(length), &runTime) || runTime == 0)
        return false; // no schedstat here (or no run times kept): stat tells
    bool ran = runTime != entry.runTime;
    entry.runTime = runTime; // stat, when read now, is read after this run time
    return !ran;
}

void ProcessTable::refreshCostlyFiles(Entry& entry, uid_t caller, char* text, size_t size)
{
    // Keep the costlier descriptors only while a stat descriptor for every process still fits.
    bool keep = keptDescriptors_ + entries_.size() < descriptorBudget_;
    ssize_t length = readKept(&entry.statusFd, entry.pid, "status", text, size, keep);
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
    // io is readable only for processes we may trace; elsewhere the counters stay 0.
    length = readKept(&entry.ioFd, entry.pid, "io", text, size, keep);
    IoFields io;
    if (length > 0 && parseIo(text, static_cast<size_t>(length), &io)) {
        entry.hasIo = true;
        entry.diskRead = io.readBytes;
        entry.diskWrite = io.writeBytes;
    }
}

bool ProcessTable::readEntry(Entry& entry, csi_proc* slot, bool wantThreads, uid_t caller)
{
    char text[statusTextSize];
    ssize_t length = 0;
    bool idleDue = (pass_ + static_cast<unsigned>(entry.pid)) % idleRefreshPasses == 0;
    StatFields stat;
    if (statStillHolds(entry, idleDue))
        stat = entry.stat;
    else if (!readStat(entry, text, statTextSize, &length) ||
             !parseStat(text, static_cast<size_t>(length), &stat))
        return false;
    // The moment of this process's own reading: its rate is its CPU time over the time between two of them,
    // however long the rest of the pass took.
    struct timespec now {};
    uint64_t readAt =
        clock_gettime(CLOCK_MONOTONIC, &now) == 0
            ? static_cast<uint64_t>(now.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(now.tv_nsec)
            : 0;
    if (entry.seen && entry.stat.startTicks != stat.startTicks) {
        // Same pid, another process: nothing cached belongs to it, and the old one's children were handed on.
        noteEnded(entry.pid);
        closeDescriptor(&entry.statusFd, &keptDescriptors_);
        closeDescriptor(&entry.ioFd, &keptDescriptors_);
        closeDescriptor(&entry.schedFd, &keptDescriptors_);
        forgetUsage(entry);
    }
    if (stat.state == 'Z')
        noteEnded(entry.pid);
    bool firstSight = !entry.seen;
    bool cpuMoved = stat.cpuTicks != entry.stat.cpuTicks;
    uint64_t cpuBefore = firstSight || stat.cpuTicks < entry.stat.cpuTicks ? 0 : entry.stat.cpuTicks;
    entry.cpuSinceLastPass = ticksToNanoseconds(stat.cpuTicks - cpuBefore);
    entry.seen = true;
    entry.stat = stat;

    if (firstSight || cpuMoved || idleDue || !entry.hasStatus)
        refreshCostlyFiles(entry, caller, text, sizeof text);

    memset(slot, 0, sizeof *slot);
    slot->pid = entry.pid;
    slot->ppid = stat.ppid;
    slot->start_usec = startMicroseconds(stat.startTicks);
    memcpy(slot->name, stat.name, sizeof stat.name);
    slot->threads = -1;
    if (entry.hasStatus) {
        slot->uid = entry.uid;
    } else {
        struct stat owner {};
        slot->uid = (entry.statFd >= 0 && fstat(entry.statFd, &owner) == 0) ? owner.st_uid : 0;
    }
    // stat and status are readable for every process: CPU time, memory and threads of all of them. Disk
    // bytes are only the caller's to read (ptrace rules), or everyone's for root.
    if (entry.hasStatus) {
        slot->has_rusage = true;
        slot->cpu_ticks = ticksToNanoseconds(stat.cpuTicks);
        slot->read_ns = readAt;
        slot->footprint = entry.footprint;
        slot->peak_footprint = entry.peakFootprint;
        slot->wakeups = entry.contextSwitches;
        if (wantThreads)
            slot->threads = stat.threads;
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
    if (!openProcDirectory())
        return 0;
    uint64_t forks = 0;
    bool forksKnown = readForkCount(&forks); // before the listing: a fork during it moves the count
    ended_.clear();
    if (!listingStillHolds(forksKnown, forks)) {
        if (!enumeratePids())
            return 0;
        mergeEntries();
        ++listings_;
        listed_ = forksKnown;
        forksAtListing_ = forks;
        listedPass_ = pass_;
    }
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
        if (entry.gone || entry.stat.state == 'Z')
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
    if (!openProcDirectory() || !enumeratePids())
        return 0;
    return static_cast<int>(pids_.size());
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
    if (oversized(pids_.capacity(), pids_.size()))
        pids_.shrink_to_fit();
    if (oversized(ended_.capacity(), ended_.size()))
        ended_.shrink_to_fit();
}

void ProcessTable::closeEntry(Entry& entry)
{
    closeDescriptor(&entry.statFd, &keptDescriptors_);
    closeDescriptor(&entry.statusFd, &keptDescriptors_);
    closeDescriptor(&entry.ioFd, &keptDescriptors_);
    closeDescriptor(&entry.schedFd, &keptDescriptors_);
}

void ProcessTable::forgetUsage(Entry& entry)
{
    int32_t pid = entry.pid;
    int statFd = entry.statFd;
    int statusFd = entry.statusFd;
    int ioFd = entry.ioFd;
    int schedFd = entry.schedFd;
    entry = Entry{};
    entry.pid = pid;
    entry.statFd = statFd;
    entry.statusFd = statusFd;
    entry.ioFd = ioFd;
    entry.schedFd = schedFd;
}

} // namespace quorvel::csysinfo
