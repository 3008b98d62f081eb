// The process table behind csi_list_processes: one descriptor per process kept open across passes.
#pragma once

#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/PidListing.hpp"
#include "CSysInfo/ProcFiles.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace quorvel::csysinfo {

// Reading a /proc file through a kept descriptor costs a third of opening it each time, so every process
// keeps the one file it is read through every pass open for its whole life and the table re-reads it with
// pread: schedstat for a single-threaded process, stat for one of several threads. No more than that one is
// kept: every open /proc file holds a page of kernel memory for its text, which at four files per process came
// to tens of megabytes on a machine of thousands. The costlier files (stat once a process ran, status for uid
// and memory, io for disk bytes) are opened and read only for processes whose CPU time moved since the last
// pass, and status for idle ones every idleRefreshPasses passes, staggered by pid. Its arrays follow the
// machine's size, and are updated in place: a pass on a machine of steady size allocates nothing.
//
// Most processes sleep through a pass. For a single-threaded one, /proc/<pid>/schedstat (its run time, far
// cheaper for the kernel to print than stat) tells whether it ran since its stat was read; when it did not,
// its stat is unchanged and the cached one is used, at the idle cadence too: its name, threads, state and CPU
// time change only while it runs (only the process itself may rename it), and the one field that changes
// without it, its parent (when the parent ends, the process is handed to another), is read again whenever
// its parent ended or turned zombie. Its disk bytes stand as well; its memory can shrink while it sleeps
// (shared pages taken back), so status is read at the idle cadence whatever.
//
// Which processes there are comes from PidListing: most passes list no more of /proc than the pids handed
// out since the last listings, and none when no process was forked since. Processes that ended are then found
// here, when their kept descriptor no longer reads.
//
// Every process is read whatever the caller's capacity. When more are found than fit, the most active ones
// are kept (CPU time since the last pass, then memory), never the lowest pids: Linux hands out pids in rising
// order, so a cut by pid would drop the programs just started. total() tells the caller how many there were.
// The table's own arrays follow the machine down as well as up.
class ProcessTable {
public:
    static constexpr unsigned idleRefreshPasses = 30;

    ProcessTable() = default;
    ProcessTable(const ProcessTable&) = delete;
    ProcessTable& operator=(const ProcessTable&) = delete;
    ~ProcessTable();

    int list(csi_proc* out, int capacity, bool wantThreads);

    // The processes the last list() read, kept or not; before the first, the processes there are now.
    int total();

    // Closes every kept descriptor and forgets every process.
    void reset();

    size_t keptDescriptors() const { return keptStat_ + keptSched_; }
    // How /proc was listed since the table was made or reset.
    const PidListing& listing() const { return listing_; }
    unsigned listings() const { return listing_.wholeListings() + listing_.rangeListings(); }

private:
    static constexpr size_t shortNameSize = 16;
    static_assert(shortNameSize <= CSI_NAME_SIZE);

    // Kept for every process between passes, so laid out compactly (memory per process at thousands of
    // processes): the last stat read is held field by field, its name in 16 bytes.
    struct Entry {
        int32_t pid = 0;
        int statFd = -1;
        int schedFd = -1;
        uint32_t uid = 0;
        // The last stat read (see StatFields).
        int32_t ppid = 0;
        int32_t threads = 0;
        uint64_t cpuTicks = 0;
        uint64_t startTicks = 0;
        // A user process's name fits (the kernel cuts it at 15 bytes); a kernel thread's can be longer, up to
        // 63, and is then kept whole in longNames_, with `longName` set and this empty.
        char name[shortNameSize] = {};
        char state = 0;
        bool longName = false;
        bool seen = false;        // stat was read at least once
        bool hasStatus = false;   // status was read at least once
        bool hasIo = false;       // io was read at least once
        bool gone = false;        // its files are gone: the process ended this pass
        bool noRunTime = false;   // its schedstat gives no run time: stat is read every pass
        bool ioAtRunTime = false; // io was read at the run time below: its counters stand until that moves
        uint64_t runTime = 0;     // from schedstat, read before the stat above; 0 when unknown
        uint64_t footprint = 0;
        uint64_t peakFootprint = 0;
        uint64_t contextSwitches = 0;
        uint64_t diskRead = 0;
        uint64_t diskWrite = 0;
        uint64_t cpuSinceLastPass = 0; // nanoseconds; a new process's whole CPU time
    };

    // A record read past the caller's capacity, with what decides whether it is kept.
    struct Overflow {
        csi_proc record;
        uint64_t cpuSinceLastPass;
    };

    bool openProcDirectory();
    bool listProcesses();
    void mergeEntries(const std::vector<int32_t>& pids);
    void addEntries(const std::vector<int32_t>& pids);
    void dropGoneEntries();
    void raiseDescriptorLimit(size_t processes);
    bool readEntry(Entry& entry, csi_proc* slot, bool wantThreads, uid_t caller);
    bool readStat(Entry& entry, char* text, size_t size, ssize_t* length);
    bool statStillHolds(Entry& entry, bool* runTimeRead);
    bool parentEnded(int32_t ppid) const;
    void noteEnded(int32_t pid);
    ssize_t readKept(int* fd, size_t* kept, int32_t pid, const char* file, char* text, size_t size,
                     bool keep);
    void refreshCostlyFiles(Entry& entry, uid_t caller, bool runTimeRead, char* text, size_t size);
    void keepStat(Entry& entry, const StatFields& stat);
    void forgetName(Entry& entry);
    void copyName(const Entry& entry, char* out) const;
    void closeEntry(Entry& entry);
    void forgetUsage(Entry& entry);
    int keepMostActive(csi_proc* out, int capacity, int written);
    void shrinkToMachine();

    int procFd_ = -1;
    unsigned generation_ = 0;
    unsigned pass_ = 0;
    PidListing listing_;
    // Kept descriptors: stat for processes of several threads, schedstat for the rest.
    size_t keptStat_ = 0;
    size_t keptSched_ = 0;
    size_t descriptorBudget_ = 0;
    std::vector<Entry> entries_;
    // The names too long for an entry, by pid: kernel threads only, a few dozen.
    std::unordered_map<int32_t, std::string> longNames_;
    // Processes gone since the last pass or seen as zombies, in pid order: their children were handed on.
    std::vector<int32_t> ended_;
    // What this pass saw end or found a zombie, for the next pass's `ended_`: a child with a lower pid than
    // its parent was read before the parent was.
    std::vector<int32_t> endedForNextPass_;
    std::vector<Overflow> overflow_;
    int lastTotal_ = -1;
};

} // namespace quorvel::csysinfo
