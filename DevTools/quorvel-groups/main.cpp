// quorvel-groups: prints the app rows of this machine, as the apps list would group them.
//
//   quorvel-groups [--passes N] [--members] [--guide FILE]
//
// Reads the process table twice a second apart (so CPU figures are rates), resolves desktop apps from the
// desktop entries installed here and the app unit of each process, and prints one line per row, busiest
// first, with its members when asked. Ends with the stray executables, so a system process left without a
// home stands out.

#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/ProcessBuffer.hpp"
#include "../Support/DeveloperGuide.hpp"
#include "Platform/Bundles/SystemApps.hpp"
#include "QuorvelCore/Grouping/Grouper.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

using namespace quorvel;

namespace {

struct Options {
    // Two readings are the fewest that can show CPU, since the first has no earlier counts to
    // subtract.
    int passes = 2;
    bool members = false;
    std::string guide;
};

// Returns nothing for an unknown argument, which makes main print the usage line and exit with 2.
std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // An option that is last on the line, with no value after it, fails this test and drops to
        // the final else, so it is refused. The value is raised to at least 1: `--passes 0` and
        // `--passes abc` (atoi gives 0) both run one pass, which prints no CPU figures.
        if (argument == "--passes" && i + 1 < argc)
            options.passes = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--members")
            options.members = true;
        else if (argument == "--guide" && i + 1 < argc)
            options.guide = argv[++i];
        else
            return std::nullopt;
    }
    return options;
}

// Follows the /proc/PID/exe link. There is no path when the link can't be read, as for kernel
// threads, processes that have just exited, or other users' processes without the rights to look.
std::optional<std::string> executablePath(std::int32_t pid)
{
    char buffer[4096];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink adds no terminating zero, so the text is built from the returned length. A result
    // that fills the whole buffer may have been cut short and is dropped rather than used as a
    // wrong path.
    ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return std::nullopt;
    std::string path(buffer, static_cast<size_t>(length));
    // Linux adds this suffix when the running file has been removed or replaced, for instance by
    // an upgrade. Cutting it turns "/usr/bin/foo (deleted)" back into "/usr/bin/foo", so the
    // process keeps the path it was started from. The strict size test means the result can't
    // become empty.
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.erase(path.size() - deleted.size());
    return path;
}

// One reading of the process table turned into samples; CPU from the change since `previous`.
class ProcessList {
public:
    // `seconds` is the time since the previous call. CPU stays unset for a process that has no
    // counter from that call, so the first call on a new ProcessList gives none at all.
    std::vector<ProcessSample> read(double seconds)
    {
        csysinfo::ProcessBuffer::Listing listing = buffer_.listMachine(true);
        int count = listing.count;
        const csi_proc* records = listing.records;
        // sysconf returns -1 on failure. The floor of 1 keeps the division below from giving
        // negative or infinite shares.
        long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
        // Built afresh on each reading, so processes that have exited drop out instead of piling
        // up.
        std::unordered_map<ProcessKey, std::uint64_t> ticks;
        std::vector<ProcessSample> samples;
        for (int i = 0; i < count; ++i) {
            const csi_proc& record = records[i];
            ProcessSample sample;
            sample.pid = record.pid;
            sample.ppid = record.ppid;
            sample.uid = record.uid;
            sample.startTime = record.start_usec;
            sample.path = executablePath(record.pid);
            // The file name comes from the path when there is one, else from the process record. A
            // path without a slash is kept whole, because npos + 1 wraps to 0.
            sample.name = sample.path ? sample.path->substr(sample.path->find_last_of('/') + 1) : record.name;
            // Without usage figures the sample is still listed, but its footprint and CPU keep
            // their defaults and no counter is stored for the next reading.
            if (record.has_rusage) {
                sample.footprint = record.footprint;
                ticks[sample.id()] = record.cpu_ticks;
                auto before = previous.find(sample.id());
                // The counters are unsigned, so a value lower than the earlier one would wrap to a
                // huge number; such a pair is skipped.
                if (before != previous.end() && seconds > 0 && record.cpu_ticks >= before->second) {
                    // The counter is taken as nanoseconds. A rise of 500,000,000 over 1 second is
                    // 0.5 core-seconds, so 50% of one core, and with 8 cores a machine share of
                    // 6.25%.
                    double ofOneCore =
                        static_cast<double>(record.cpu_ticks - before->second) / 1e9 / seconds * 100;
                    sample.cpuOfOneCore = ofOneCore;
                    sample.cpuShare = ofOneCore / static_cast<double>(cores);
                }
            }
            samples.push_back(std::move(sample));
        }
        // Replaced only after the loop, which still needs the old counters for its differences.
        previous = std::move(ticks);
        return samples;
    }

private:
    // CPU counters of the last reading, by process; empty before the first.
    std::unordered_map<ProcessKey, std::uint64_t> previous;
    csysinfo::ProcessBuffer buffer_;
};

// Decimal megabytes, not 1,048,576 bytes: 1,500,000 gives "1.5 MB".
std::string megabytes(std::uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

void printRow(const AppGroup& row, bool members)
{
    // The column widths match the heading printed in main, so change both together. They are
    // minimums: a longer id isn't cut but pushes the rest of its line to the right.
    std::printf("%-34s %-10s %6.2f%% %10s %4zu  %-16s %s\n", row.id.c_str(),
                std::string(rawValue(row.kind)).c_str(), row.cpuShare, megabytes(row.memory).c_str(),
                row.processes.size(), row.safe.label.c_str(), row.doing.c_str());
    // The bundle path is printed only on this extra line, so a row whose name equals its id shows
    // no path.
    if (row.name != row.id)
        std::printf("    name: %s%s\n", row.name.c_str(),
                    row.bundlePath ? (" at " + *row.bundlePath).c_str() : "");
    if (!members)
        return;
    for (const ProcessSample& process : row.processes)
        std::printf("    %7d %-20s %s\n", process.pid, process.name.c_str(),
                    process.path.value_or("-").c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: quorvel-groups [--passes N] [--members] [--guide FILE]\n");
        return 2;
    }
    std::shared_ptr<const ProcessGuide> guide = devtools::loadDeveloperGuide(options->guide);

    SystemApps apps = SystemApps::load();
    Grouper grouper(guide, apps.bundles, apps.rules);

    ProcessList list;
    std::vector<AppGroup> rows;
    std::vector<ProcessSample> processes;
    // The first pass therefore measures an interval near zero, which does no harm because it has
    // no earlier counters to divide.
    auto last = std::chrono::steady_clock::now();
    for (int pass = 0; pass < options->passes; ++pass) {
        // Waits between passes but not before the first, so N passes take about N - 1 seconds.
        if (pass > 0)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        // The measured interval is used instead of an assumed second, because the sleep can
        // overrun and the previous pass's reading and grouping count towards it too.
        auto now = std::chrono::steady_clock::now();
        processes = list.read(std::chrono::duration<double>(now - last).count());
        last = now;
        Grouper::ResponsibleMap responsible;
        for (const ProcessSample& process : processes) {
            // A result of zero or less leaves the process out of the map, so the grouper gets no
            // owner for it.
            std::int32_t owner = csi_responsible_pid(process.pid);
            if (owner > 0)
                responsible[process.pid] = owner;
        }
        // Each pass replaces the rows of the one before, and only the last pass is printed. The
        // same grouper serves all passes.
        rows = grouper.group(processes, responsible, {});
    }

    std::printf("%zu processes, %zu rows, %zu desktop apps installed, %zu guide entries\n\n",
                processes.size(), rows.size(), apps.catalog->apps().size(), guide->entries().size());
    std::printf("%-34s %-10s %7s %10s %4s  %-16s %s\n", "ROW", "KIND", "CPU", "MEMORY", "PROC",
                "SAFE TO QUIT", "DOING");
    for (const AppGroup& row : rows)
        printRow(row, options->members);

    std::printf("\nStray executables:\n");
    int strays = 0;
    for (const AppGroup& row : rows) {
        if (row.kind != AppGroup::Kind::unknown)
            continue;
        ++strays;
        // One member matched by the guide is enough to mark the whole row. The matches are read
        // from the grouper after its last pass, the one that made these rows.
        bool known = false;
        for (const ProcessSample& process : row.processes)
            known = known || grouper.guideMatches().count(process.id());
        std::printf("  %s (%s)%s\n", row.id.c_str(), row.name.c_str(), known ? " - known to the guide" : "");
    }
    if (strays == 0)
        std::printf("  none\n");
    return 0;
}
