#include "CSysInfo/PidListing.hpp"

#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/FileRead.hpp"
#include "CSysInfo/SysRoot.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvel::csysinfo {
namespace {

struct LinuxDirent64 {
    uint64_t inode;
    int64_t offset; // the read position of the entry after this one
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

// The decimal number that starts at text, ended by one of `ends`; false when there is none or it overflows.
bool parseDecimal(const char* text, const char* end, const char* ends, uint64_t* value)
{
    uint64_t number = 0;
    const char* p = text;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        if (number > (UINT64_MAX - 9) / 10)
            return false;
        number = number * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (p == text || (p < end && strchr(ends, *p) == nullptr))
        return false;
    *value = number;
    return true;
}

// The number after "\nprocesses " in /proc/stat's text; false when there is none or it is 0 (no kernel that
// has booted far enough to be read has made no process: a 0 is a stand-in, not a count).
bool parseForkCount(const char* text, size_t length, uint64_t* forks)
{
    static constexpr char key[] = "\nprocesses ";
    const char* line = static_cast<const char*>(memmem(text, length, key, sizeof key - 1));
    uint64_t value = 0;
    if (line == nullptr || !parseDecimal(line + sizeof key - 1, text + length, "\n", &value) || value == 0)
        return false;
    *forks = value;
    return true;
}

// The last field of /proc/loadavg ("0.52 2.33 2.99 2/177 24555"): the last pid handed out.
bool parseLastPid(const char* text, size_t length, int32_t* lastPid)
{
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == ' '))
        --length;
    const char* end = text + length;
    const char* field = static_cast<const char*>(memrchr(text, ' ', length));
    uint64_t value = 0;
    if (field == nullptr || !parseDecimal(field + 1, end, "", &value) || value == 0 || value > INT32_MAX)
        return false;
    *lastPid = static_cast<int32_t>(value);
    return true;
}

constexpr size_t bufferSize = 64 * 1024;
// /proc/stat is printed whole on each read and grows with the machine's CPUs and interrupts; past this the
// fork count is not read and every pass lists.
constexpr size_t procStatLimit = 1024 * 1024;
// A range listing reads this much at a time and stops past the range: each entry read costs the kernel a
// lookup, so reading the whole buffer's worth past it would cost what the range saves.
constexpr size_t rangeChunk = 1024;
// Pairs of neighbouring pids that must agree before a read position is trusted.
constexpr size_t positionPairsNeeded = 16;

} // namespace

PidListing::~PidListing()
{
    reset();
}

void PidListing::reset()
{
    for (int* fd : {&statFd_, &loadFd_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
    std::vector<char>().swap(buffer_);
    std::vector<int32_t>().swap(pids_);
    listingsKept_ = 0;
    othersHidden_ = -1;
    sameNamespace_ = -1;
    pidPosition_ = 0;
    pidMax_ = 0;
    wholeListings_ = 0;
    rangeListings_ = 0;
}

int PidListing::openKept(int procFd, int* fd, const char* name)
{
    if (*fd < 0) {
        *fd = openat(procFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info {};
        if (*fd >= 0 && (fstat(*fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            close(*fd);
            *fd = -1;
        }
    }
    return *fd;
}

bool PidListing::readForkCount(int procFd, uint64_t* forks)
{
    if (openKept(procFd, &statFd_, "stat") < 0)
        return false;
    if (buffer_.empty())
        buffer_.resize(bufferSize);
    for (;;) {
        ssize_t length = preadText(statFd_, buffer_.data(), buffer_.size());
        if (length <= 0)
            return false;
        if (static_cast<size_t>(length) + 1 < buffer_.size())
            return parseForkCount(buffer_.data(), static_cast<size_t>(length), forks);
        if (buffer_.size() >= procStatLimit)
            return false; // the count may be past what was read
        buffer_.resize(buffer_.size() * 2);
    }
}

bool PidListing::readLastPid(int procFd, int32_t* lastPid)
{
    char text[128];
    if (openKept(procFd, &loadFd_, "loadavg") < 0)
        return false;
    ssize_t length = preadText(loadFd_, text, sizeof text);
    return length > 0 && parseLastPid(text, static_cast<size_t>(length), lastPid);
}

PidListing::Counters PidListing::readCounters(int procFd)
{
    Counters now;
    // The fork count first: a process counted in it had its pid handed out before the last pid is read.
    now.forksKnown = readForkCount(procFd, &now.forks);
    now.lastPidKnown = now.forksKnown && readLastPid(procFd, &now.lastPid);
    return now;
}

bool PidListing::othersHidden()
{
    if (othersHidden_ < 0)
        othersHidden_ = csi_processes_hidden() != 0 ? 1 : 0;
    return othersHidden_ == 1;
}

PidListing::Result PidListing::update(int procFd, unsigned pass)
{
    Counters now = readCounters(procFd);
    const Counters& last = atListing_[0];
    bool mayTrust =
        listingsKept_ > 0 && now.forksKnown && pass - wholePass_ < relistPasses && !othersHidden();
    if (mayTrust && now.forks == last.forks)
        return Result::Unchanged;
    int32_t first = 0;
    Result result = Result::Whole;
    if (mayTrust && rangeFits(procFd, now, &first)) {
        if (!listRange(procFd, first, now.lastPid))
            return Result::Failed;
        ++rangeListings_;
        result = Result::Range;
    } else {
        if (!listWhole(procFd))
            return Result::Failed;
        ++wholeListings_;
        wholePass_ = pass;
    }
    if (!now.forksKnown) {
        listingsKept_ = 0;
        return result;
    }
    atListing_[1] = atListing_[0];
    atListing_[0] = now;
    ++listingsKept_;
    return result;
}

bool PidListing::rangeFits(int procFd, const Counters& now, int32_t* first)
{
    const Counters& before = atListing_[1];
    if (listingsKept_ < 2 || pidPosition_ <= 0 || !now.lastPidKnown || !before.lastPidKnown)
        return false;
    if (sameNamespace_ < 0) {
        // /proc/self names our pid as /proc's namespace numbers it: our own pid only when it is our
        // namespace.
        char target[32] = {};
        ssize_t length = readlinkat(procFd, "self", target, sizeof target - 1);
        int32_t self = 0;
        sameNamespace_ = length > 0 && parsePid(target, &self) && self == getpid() ? 1 : 0;
    }
    if (pidMax_ == 0) {
        char path[PATH_MAX];
        unsigned long long value = 0;
        pidMax_ =
            rootPath(path, sizeof path, "proc/sys/kernel/pid_max") && readNumber(path, &value) ? value : 0;
    }
    // Pids wrapped (or were set back) when the last one went down; and so many forks could have wrapped them
    // all the way round.
    if (sameNamespace_ != 1 || pidMax_ == 0 || now.lastPid < before.lastPid ||
        now.forks - before.forks >= pidMax_ / 2)
        return false;
    *first = before.lastPid + 1;
    return true;
}

bool PidListing::listRange(int procFd, int32_t first, int32_t last)
{
    pids_.clear();
    if (first > last)
        return true;
    if (lseek(procFd, static_cast<off_t>(pidPosition_ + first), SEEK_SET) < 0)
        return false;
    for (;;) {
        long got = syscall(SYS_getdents64, procFd, buffer_.data(), std::min(buffer_.size(), rangeChunk));
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (long offset = 0; offset < got;) {
            auto* entry = reinterpret_cast<LinuxDirent64*>(buffer_.data() + offset);
            int32_t pid = 0;
            if (parsePid(entry->name, &pid)) {
                if (pid > last)
                    return true;
                if (pid >= first) // never below it on the kernel's /proc; not worth trusting that
                    pids_.push_back(pid);
            }
            offset += entry->length;
        }
    }
}

bool PidListing::listWhole(int procFd)
{
    if (buffer_.empty())
        buffer_.resize(bufferSize);
    if (lseek(procFd, 0, SEEK_SET) < 0)
        return false;
    pids_.clear();
    // The kernel's /proc puts pid p at read position p + a constant, and an entry's offset is the position of
    // the entry after it. That constant is trusted only when every pair of neighbours agrees on it: another
    // filesystem's positions (a fixture's) are cookies that do not.
    int64_t positionAfterLast = 0;
    int64_t position = 0;
    size_t pairs = 0;
    bool positionsAgree = true;
    for (;;) {
        long got = syscall(SYS_getdents64, procFd, buffer_.data(), buffer_.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        for (long offset = 0; offset < got;) {
            auto* entry = reinterpret_cast<LinuxDirent64*>(buffer_.data() + offset);
            int32_t pid = 0;
            if ((entry->type == DT_DIR || entry->type == DT_UNKNOWN) && parsePid(entry->name, &pid)) {
                if (!pids_.empty()) {
                    int64_t candidate = positionAfterLast - pid;
                    positionsAgree = positionsAgree && (pairs == 0 || candidate == position);
                    position = candidate;
                    ++pairs;
                }
                pids_.push_back(pid);
                positionAfterLast = entry->offset;
            }
            offset += entry->length;
        }
    }
    // procfs lists processes in pid order; a fixture directory does not.
    if (!std::is_sorted(pids_.begin(), pids_.end())) {
        std::sort(pids_.begin(), pids_.end());
        positionsAgree = false;
    }
    if (pids_.capacity() > 2 * pids_.size() + 256)
        pids_.shrink_to_fit(); // the machine is well below its peak
    pidPosition_ = positionsAgree && pairs >= positionPairsNeeded && position > 0 ? position : 0;
    return true;
}

} // namespace quorvel::csysinfo
