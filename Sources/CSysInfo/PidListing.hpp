// Which processes /proc lists, found each pass at the least cost the kernel allows.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvel::csysinfo {

// Listing the whole of /proc costs as much as a fifth of a pass on a machine of thousands of processes,
// though most passes find few or no new processes. Two kernel counters tell where new ones can be:
//
// - The "processes" line of /proc/stat counts every fork and clone since boot. A new process, and a pid used
//   again, both need one; so while it stands where it stood just before the last listing, no process can have
//   come and the last listing still holds. Processes that ended are the caller's to find: their kept
//   descriptors no longer read.
// - The last field of /proc/loadavg is the last pid handed out. Pids are handed out in rising order from
// there,
//   wrapping at pid_max, so processes that started since are found in the range of pids handed out since:
//   only that range is listed (the directory's read position of a pid is learnt from a whole listing). The
//   range starts at the last pid handed out before the listing before last, not the last: a process whose pid
//   was handed out before a listing may take longer to appear in /proc than the read took.
//
// The whole of /proc is listed when either counter is missing (a fixture, a system that prints neither), when
// the last pid went down (pids wrapped), when /proc belongs to another pid namespace than ours (its pid
// counter is not ours), when /proc hides other users' processes (one comes into sight without a fork when it
// changes to our user), and at least every relistPasses passes.
class PidListing {
public:
    static constexpr unsigned relistPasses = 30;

    enum class Result {
        Failed,
        Unchanged, // no process can have started: pids() is stale
        Range,     // pids() holds every process in the range where new ones can be, and no other
        Whole,     // pids() holds every process
    };

    PidListing() = default;
    PidListing(const PidListing&) = delete;
    PidListing& operator=(const PidListing&) = delete;
    ~PidListing();

    // One pass's listing of the /proc folder open at procFd.
    Result update(int procFd, unsigned pass);
    // Lists the whole of /proc into pids() without changing what the next update lists.
    bool listWhole(int procFd);
    const std::vector<int32_t>& pids() const { return pids_; }

    // Forgets everything; the next update lists the whole of /proc.
    void reset();

    unsigned wholeListings() const { return wholeListings_; }
    unsigned rangeListings() const { return rangeListings_; }
    // Whether a range of pids can be listed here: this /proc is the kernel's and in our pid namespace.
    bool listsByRange() const { return pidPosition_ > 0 && sameNamespace_ == 1; }

private:
    struct Counters {
        bool forksKnown = false;
        uint64_t forks = 0;
        bool lastPidKnown = false;
        int32_t lastPid = 0;
    };

    Counters readCounters(int procFd);
    bool readForkCount(int procFd, uint64_t* forks);
    bool readLastPid(int procFd, int32_t* lastPid);
    bool othersHidden();
    bool rangeFits(int procFd, const Counters& now, int32_t* first);
    bool listRange(int procFd, int32_t first, int32_t last);
    int openKept(int procFd, int* fd, const char* name);

    int statFd_ = -1;
    int loadFd_ = -1;
    std::vector<char> buffer_; // the listing's, and /proc/stat's text before it
    std::vector<int32_t> pids_;

    // What the counters said just before each of the last two listings, newest first, and how many of them
    // there were since a whole listing (so whether both are valid).
    Counters atListing_[2];
    unsigned listingsKept_ = 0;
    unsigned wholePass_ = 0;
    int othersHidden_ = -1;   // -1 until known
    int sameNamespace_ = -1;  // -1 until known
    int64_t pidPosition_ = 0; // read position of pid 0 in /proc; 0 when unknown or not the kernel's layout
    uint64_t pidMax_ = 0;
    unsigned wholeListings_ = 0;
    unsigned rangeListings_ = 0;
};

} // namespace quorvel::csysinfo
