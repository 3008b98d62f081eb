/*
 * Holds the module's process-wide settings, the filesystem root and an optional caller uid, and
 * derives paths and times from them. Readers build their paths with rootPath, so changing the root
 * redirects them all. Boot time is read through that same root and cached, and start times are
 * computed from it. A root change therefore also clears the cached boot time and advances the
 * generation counter.
 */
#include "CSysInfo/SysRoot.hpp"

#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/FileRead.hpp"

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace quorvel::csysinfo {
namespace {

char rootText[PATH_MAX] = "/";
// -1 means unset here and in cachedBootTime; int64_t keeps it apart from real uids and from a boot
// time of 0.
std::atomic<int64_t> injectedUid{-1};
std::atomic<int64_t> cachedBootTime{-1};
std::atomic<unsigned> generation{0};

uint64_t readBootTime()
{
    // The "intr" line before btime can be tens of kilobytes on large machines, so read line by line.
    char path[PATH_MAX];
    if (!rootPath(path, sizeof path, "proc/stat"))
        return 0;
    FILE* file = openTable(path);
    if (file == nullptr)
        return 0;
    uint64_t bootTime = 0;
    // The callback returns false to stop reading once btime is found.
    forEachLine(file, [&](char* line) {
        if (strncmp(line, "btime ", 6) != 0)
            return true;
        bootTime = strtoull(line + 6, nullptr, 10);
        return false;
    });
    return bootTime;
}

} // namespace

const char* root()
{
    return rootText;
}

bool rootPath(char* buffer, size_t size, const char* relativeFormat, ...)
{
    size_t rootLength = strlen(rootText);
    // A root of "/" already ends in a slash, while "/fixture" needs one: "proc/stat" becomes
    // "/proc/stat" or "/fixture/proc/stat".
    bool needsSlash = rootLength == 0 || rootText[rootLength - 1] != '/';
    int prefix = snprintf(buffer, size, "%s%s", rootText, needsSlash ? "/" : "");
    if (prefix < 0 || static_cast<size_t>(prefix) >= size)
        return false;
    va_list arguments;
    va_start(arguments, relativeFormat);
    int rest = vsnprintf(buffer + prefix, size - static_cast<size_t>(prefix), relativeFormat, arguments);
    va_end(arguments);
    // vsnprintf returns the length it wanted to write, so a sum equal to size already means the
    // terminator displaced the last character.
    return rest >= 0 && static_cast<size_t>(prefix + rest) < size;
}

uid_t callerUid()
{
    int64_t injected = injectedUid.load(std::memory_order_relaxed);
    return injected >= 0 ? static_cast<uid_t>(injected) : geteuid();
}

uint64_t bootTimeSeconds()
{
    int64_t known = cachedBootTime.load(std::memory_order_acquire);
    if (known >= 0)
        return static_cast<uint64_t>(known);
    // Two threads may both read it the first time; they read the same file and store the same value.
    uint64_t read = readBootTime();
    // The exchange succeeds while the cache is still -1, so a value another thread stored first
    // stays. An unreadable file stores 0, which counts as known and is not read again.
    int64_t expected = -1;
    cachedBootTime.compare_exchange_strong(expected, static_cast<int64_t>(read), std::memory_order_acq_rel);
    return static_cast<uint64_t>(cachedBootTime.load(std::memory_order_acquire));
}

uint64_t clockTicksPerSecond()
{
    static const uint64_t ticks = [] {
        long value = sysconf(_SC_CLK_TCK);
        return value > 0 ? static_cast<uint64_t>(value) : 100u;
    }();
    return ticks;
}

uint64_t startMicroseconds(uint64_t startTicks)
{
    // Multiplying before dividing keeps fractions of a second: 250 ticks at 100 per second add
    // 2,500,000 microseconds.
    return bootTimeSeconds() * 1000000u + startTicks * 1000000u / clockTicksPerSecond();
}

uint64_t ticksToNanoseconds(uint64_t ticks)
{
    // Dividing first keeps the product small. At 100 ticks per second a tick is 10,000,000 ns, so
    // 250 ticks give 2,500,000,000.
    return ticks * (1000000000u / clockTicksPerSecond());
}

unsigned rootGeneration()
{
    return generation.load(std::memory_order_acquire);
}

} // namespace quorvel::csysinfo

using namespace quorvel::csysinfo;

extern "C" void csi_set_root(const char* newRoot)
{
    const char* chosen = (newRoot == nullptr || newRoot[0] == '\0') ? "/" : newRoot;
    snprintf(rootText, sizeof rootText, "%s", chosen);
    cachedBootTime.store(-1, std::memory_order_release);
    generation.fetch_add(1, std::memory_order_acq_rel);
}

extern "C" void csi_set_caller_uid(int64_t uid)
{
    injectedUid.store(uid < 0 ? -1 : uid, std::memory_order_relaxed);
}
