// csi_list_processes and csi_read_process.
#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/FileRead.hpp"
#include "CSysInfo/ProcFiles.hpp"
#include "CSysInfo/ProcessTable.hpp"
#include "CSysInfo/SysRoot.hpp"

#include <climits>
#include <cstring>
#include <string_view>

using namespace quorvel::csysinfo;

namespace {

// One table for the life of the program; callers keep to one thread at a time.
ProcessTable& sharedTable()
{
    // Built on the first call that needs it, so a program that calls nothing but csi_read_process
    // doesn't create one. Listing, total and release all go through this object, so a reset acts
    // on the same table the next list call uses.
    static ProcessTable table;
    return table;
}

} // namespace

extern "C" int csi_list_processes(csi_proc* out, int capacity, int want_threads)
{
    return sharedTable().list(out, capacity, want_threads != 0);
}

extern "C" int csi_process_total(void)
{
    return sharedTable().total();
}

extern "C" void csi_release_processes(void)
{
    sharedTable().reset();
}

// Fills a local record and copies it to out after the required reads have worked, so on a return
// of 0 the caller's struct is untouched. stat and status are required; io is optional.
extern "C" int csi_read_process(int32_t pid, csi_proc* out)
{
    if (out == nullptr || pid <= 0)
        return 0;
    char path[PATH_MAX];
    // This buffer serves stat, status and io in turn, so each text must be parsed before the next
    // read overwrites it.
    char text[4096];
    StatFields stat;
    if (!rootPath(path, sizeof path, "proc/%d/stat", pid))
        return 0;
    ssize_t length = readText(path, text, sizeof text);
    if (length <= 0 || !parseStat(text, static_cast<size_t>(length), &stat))
        return 0;

    csi_proc record;
    // Zeroing first lets a process whose io file cannot be read still report has_io false and disk
    // counts of 0.
    memset(&record, 0, sizeof record);
    record.pid = pid;
    record.ppid = stat.ppid;
    record.start_usec = startMicroseconds(stat.startTicks);
    memcpy(record.name, stat.name, sizeof stat.name);
    record.has_rusage = true;
    record.cpu_ticks = ticksToNanoseconds(stat.cpuTicks);
    record.threads = stat.threads;

    StatusFields status;
    length = rootPath(path, sizeof path, "proc/%d/status", pid) ? readText(path, text, sizeof text) : -1;
    // status is readable for every live process; without it the process has ended and its uid is unknown.
    if (length <= 0 || !parseStatus(text, static_cast<size_t>(length), &status))
        return 0;
    record.uid = status.effectiveUid;
    record.footprint = status.footprint;
    record.peak_footprint = status.peakFootprint;
    record.wakeups = status.contextSwitches;
    IoFields io;
    // The kernel limits io to callers with ptrace access to the process, so a failure here is
    // ordinary and keeps the record.
    length = rootPath(path, sizeof path, "proc/%d/io", pid) ? readText(path, text, sizeof text) : -1;
    if (length > 0 && parseIo(text, static_cast<size_t>(length), &io)) {
        record.has_io = true;
        record.disk_read = io.readBytes;
        record.disk_write = io.writeBytes;
    }
    *out = record;
    return 1;
}

extern "C" int csi_processes_hidden(void)
{
    // The proc mount's options: "hidepid=1/2" (older kernels) or "hidepid=noaccess/invisible/ptraceable" (5.8
    // on, where 4 is ptraceable).
    // Root sees everything either way.
    if (callerUid() == 0)
        return 0;
    char path[PATH_MAX];
    char text[64 * 1024];
    if (!rootPath(path, sizeof path, "proc/self/mountinfo"))
        return 0;
    ssize_t length = readText(path, text, sizeof text);
    if (length <= 0)
        return 0;
    std::string_view all(text, static_cast<size_t>(length));
    while (!all.empty()) {
        size_t end = all.find('\n');
        std::string_view line = all.substr(0, end);
        all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
        // In mountinfo the filesystem type follows " - ", so this picks out proc mounts. Blanks
        // inside paths are escaped there, so a mount path cannot contain this text.
        size_t separator = line.find(" - proc ");
        if (separator == std::string_view::npos)
            continue;
        // Searching from the separator on keeps mount paths out of the match: "- proc proc
        // rw,hidepid=2" gives 1, while hidepid=0 matches nothing.
        std::string_view options = line.substr(separator);
        for (std::string_view hidden : {"hidepid=1", "hidepid=2", "hidepid=4", "hidepid=noaccess",
                                        "hidepid=invisible", "hidepid=ptraceable"})
            if (options.find(hidden) != std::string_view::npos)
                return 1;
    }
    return 0;
}
