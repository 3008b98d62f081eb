// Parsers of the per-process files /proc/<pid>/stat, status and io. Pure functions over the file's text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel::csysinfo {

struct StatFields {
    char name[64] = {};      // the command name between the first "(" and the last ")", cut to 63 bytes
    char state = 0;          // field 3: R, S, D, Z, ...
    int32_t ppid = 0;        // field 4
    uint64_t cpuTicks = 0;   // fields 14 + 15, clock ticks
    int32_t threads = 0;     // field 20
    uint64_t startTicks = 0; // field 22, clock ticks since boot
};

struct StatusFields {
    bool hasUid = false;
    uint32_t effectiveUid = 0;    // second value of "Uid:"
    uint64_t footprint = 0;       // RssAnon + RssShmem + VmSwap, bytes
    uint64_t peakFootprint = 0;   // VmHWM, bytes
    uint64_t contextSwitches = 0; // voluntary + nonvoluntary
};

struct IoFields {
    uint64_t readBytes = 0;
    uint64_t writeBytes = 0;
};

// The command name may hold spaces and ")", so the fields are counted from the last ")". False when the text
// has no parentheses or ends before field 22.
bool parseStat(const char* text, size_t length, StatFields* out);

// False when the text has no "Uid:" line (the file was not a status file).
bool parseStatus(const char* text, size_t length, StatusFields* out);

// False when neither counter is present.
bool parseIo(const char* text, size_t length, IoFields* out);

// The run time in nanoseconds, the first number of /proc/<pid>/schedstat; false when there is none.
bool parseRunTime(const char* text, size_t length, uint64_t* out);

} // namespace quorvel::csysinfo
