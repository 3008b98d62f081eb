/*
 * Runs the sampler, btop, a floor program, htop, top and the app side by side and compares their
 * CPU time per pass and resident size at several process counts. compareWithPeers sets up the load
 * and a PeerSet for each stage; measureRow lets them settle and takes the windows, and
 * measureWindow turns two use() readings into figures. A program that can't be started leaves an
 * empty optional, which travels through the ratios and is printed as "-". Lifetimes matter: idle
 * children start before the programs, and the watch thread must end before the programs it reads.
 */
#include "PeerComparison.hpp"

#include "ChildRegistry.hpp"
#include "PeerRun.hpp"
#include "ProcessLoad.hpp"

#include "Support/TestPaths.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <pwd.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quorvel::bench {
namespace {

// Has to match the interval each program is given in PeerSet, because passes are computed from
// elapsed time and not observed.
constexpr double period = 2.0;
constexpr int windowsPerRow = 3;
constexpr int settleSeconds = 10; // new programs started, new processes seen and settled

// The values index the arrays of figures and runs, and columnNames follows the same order.
// columnCount must stay last, as it gives those arrays their size.
enum Column { sampler, btop, floor, htop, top, app, columnCount };
constexpr std::array<const char*, columnCount> columnNames{"sampler", "btop", "floor", "htop", "top", "app"};

using Uses = std::array<std::optional<ChildUse>, columnCount>;
using Figures = std::array<std::optional<double>, columnCount>;

struct Programs {
    std::string sampler = std::string(QUORVEL_BINARY_DIR) + "/bin/quorvel-sampler";
    std::string floor = std::string(QUORVEL_BINARY_DIR) + "/benchmarks/peers/StatFloor";
    std::string app = std::string(QUORVEL_BINARY_DIR) + "/Quorvel.app/Contents/MacOS/Quorvel";
};

bool runnable(const std::string& path)
{
    return access(path.c_str(), X_OK) == 0;
}

std::string loadAverage()
{
    // If the file can't be read, the three strings stay empty and the text is just two spaces.
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string userText()
{
    // getpwuid gives null for a user without an entry, as can happen in a container; then only the
    // number is shown.
    const passwd* entry = getpwuid(getuid());
    return "uid " + std::to_string(getuid()) +
           (entry != nullptr ? std::string(" (") + entry->pw_name + ")" : "");
}

// Every program of a row, each in a private home so nobody's own settings count. btop, htop and top run on a
// pseudo-terminal of their own; the app draws offscreen and opens on its overview.
class PeerSet {
public:
    // The folders are made first because the environments contain their paths. btop's settings
    // have to be on disk before btop starts, since it reads them at start-up. The terminal
    // programs share one home, along with the sampler and the floor program; the app has its own.
    explicit PeerSet(const Programs& programs)
        : home_(ChildRegistry::makeFolder("quorvel-peers")),
          appHome_(ChildRegistry::makeFolder("quorvel-app"))
    {
        std::string config = home_ + "/.config";
        std::filesystem::create_directories(config + "/btop");
        std::ofstream(config + "/btop/btop.conf") << "update_ms = 2000\n";
        std::vector<std::string> terminal{"HOME=" + home_, "XDG_CONFIG_HOME=" + config, "TERM=xterm-256color",
                                          "LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
        std::vector<std::string> app{"HOME=" + appHome_,
                                     "XDG_CONFIG_HOME=" + appHome_ + "/.config",
                                     "XDG_DATA_HOME=" + appHome_ + "/.local/share",
                                     "XDG_STATE_HOME=" + appHome_ + "/.local/state",
                                     "XDG_CACHE_HOME=" + appHome_ + "/.cache",
                                     "XDG_RUNTIME_DIR=" + appHome_,
                                     "QT_QPA_PLATFORM=offscreen",
                                     "LANG=C.UTF-8",
                                     "PATH=/usr/bin:/bin"};
        start(sampler, {programs.sampler, "--period", "2"}, terminal, false);
        start(btop, {"/usr/bin/btop", "--utf-force"}, terminal, true);
        start(floor, {programs.floor, "2"}, terminal, false);
        // htop takes its delay in tenths of a second, so 20 is the same 2 s as the others.
        start(htop, {"/usr/bin/htop", "--delay=20"}, terminal, true);
        start(top, {"/usr/bin/top", "-d", "2"}, terminal, true);
        // Qualified because the local vector named app hides the enumerator.
        start(Column::app, {programs.app, "-qv.onboarding", "done", "-qv.screen", "overview"}, app, false);
        // Taken once the programs have been started; ResidentWatch counts its minutes from here.
        started_ = std::chrono::steady_clock::now();
    }

    ~PeerSet()
    {
        // Members are destroyed after this body, so the runs are ended by hand first; otherwise
        // the programs would still be using the homes while they are removed.
        for (std::unique_ptr<PeerRun>& run : runs_)
            run.reset();
        ChildRegistry::removeFolder(home_);
        ChildRegistry::removeFolder(appHome_);
    }

    PeerSet(const PeerSet&) = delete;
    PeerSet& operator=(const PeerSet&) = delete;

    // A column without a run stays empty, so callers must test each entry before they read it.
    Uses use() const
    {
        Uses uses;
        for (int column = 0; column < columnCount; ++column)
            if (runs_[column])
                uses[column] = runs_[column]->use();
        return uses;
    }

    // Null when the program was not runnable.
    const PeerRun* run(Column column) const { return runs_[column].get(); }
    std::chrono::steady_clock::time_point started() const { return started_; }

private:
    void start(Column column, std::vector<std::string> arguments, std::vector<std::string> environment,
               bool terminal)
    {
        // The first argument is also the path that is checked. If it isn't executable the pointer
        // stays null, and so the column stays empty in each window.
        if (runnable(arguments.front()))
            runs_[column] = std::make_unique<PeerRun>(std::move(arguments), std::move(environment), terminal);
    }

    std::string home_;
    std::string appHome_;
    std::array<std::unique_ptr<PeerRun>, columnCount> runs_;
    std::chrono::steady_clock::time_point started_;
};

struct Window {
    size_t processes = 0;
    Figures millisecondsPerPass;
    Figures rssMB;
};

// CPU use is the growth of a running total between two readings. With 60 s elapsed there are 30
// passes, so 0.3 s of CPU time gives 300 / 30 = 10 ms per pass.
Window measureWindow(const PeerSet& peers, int seconds)
{
    Uses before = peers.use();
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    Uses after = peers.use();
    // Uses the time that really passed, as a sleep on a loaded machine can last longer than asked
    // and would inflate the result.
    double passes = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / period;
    Window window;
    // Counted at the end of the window, outside the timed part.
    window.processes = countProcesses();
    for (int column = 0; column < columnCount; ++column) {
        if (!before[column] || !after[column])
            continue; // not installed, not built, or it ended
        window.millisecondsPerPass[column] =
            (after[column]->cpuSeconds - before[column]->cpuSeconds) * 1e3 / passes;
        // The resident size is the reading at the end of the window, not an average over it.
        window.rssMB[column] = static_cast<double>(after[column]->rssKB) / 1024.0;
    }
    return window;
}

std::optional<double> ratio(const std::optional<double>& part, const std::optional<double>& whole)
{
    // A missing figure or a zero divisor gives no ratio, so the window drops out of the median.
    if (part && whole && *whole > 0)
        return *part / *whole;
    return std::nullopt;
}

// "0.27 (0.24–0.29)": the median of the windows and their range; "-" when no window has the figure.
std::string spread(std::vector<double> values)
{
    if (values.empty())
        return "-";
    std::sort(values.begin(), values.end());
    // For 0.29, 0.24 and 0.27 the sorted middle is index 1, giving 0.27. With an even count, as
    // when a window was dropped, the two middle values are averaged: 0.24 and 0.30 also give 0.27.
    size_t middle = values.size() / 2;
    double median = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (%.2f–%.2f)", median, values.front(), values.back());
    return text;
}

struct Row {
    std::string label;
    std::string loadAtStart;
    std::string loadAtEnd;
    std::vector<Window> windows;

    // Divides within each window before taking the median, so both programs are compared under the
    // same momentary load. Windows where either figure is missing are skipped. `resident` selects
    // memory instead of CPU time.
    std::string ratioText(Column part, Column whole, bool resident = false) const
    {
        std::vector<double> values;
        for (const Window& window : windows) {
            const Figures& figures = resident ? window.rssMB : window.millisecondsPerPass;
            if (std::optional<double> value = ratio(figures[part], figures[whole]))
                values.push_back(*value);
        }
        return spread(std::move(values));
    }

    // The count of the last window stands for the whole row.
    size_t processes() const { return windows.empty() ? 0 : windows.back().processes; }
};

// The format must consume exactly one double, and its result is cut at 31 characters.
std::string figure(const std::optional<double>& value, const char* format)
{
    if (!value)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, *value);
    return text;
}

// The widths repeat those of the heading in measureRow, and the three memory columns come in the
// same order; change both together.
void printWindow(int index, const Window& window)
{
    std::printf("  %6d %9zu", index, window.processes);
    for (int column = 0; column < columnCount; ++column)
        std::printf(" %8s", figure(window.millisecondsPerPass[column], "%.2f").c_str());
    for (Column column : {sampler, btop, app})
        std::printf(" %8s", figure(window.rssMB[column], "%.1f").c_str());
    std::printf("\n");
    std::fflush(stdout);
}

// The order of the four ratios is that of the heading in printTable. The separator is put between
// them, not around them.
std::string ratiosLine(const Row& row, const char* separator)
{
    return row.ratioText(sampler, btop) + separator + row.ratioText(sampler, floor) + separator +
           row.ratioText(sampler, btop, true) + separator + row.ratioText(app, btop);
}

Row measureRow(const std::string& label, const PeerSet& peers, int windowSeconds)
{
    // Waits before the load average and the first window are taken, so start-up work stays out of
    // both.
    std::this_thread::sleep_for(std::chrono::seconds(settleSeconds));
    // The end load and the windows start empty and are filled in below.
    Row row{label, loadAverage(), {}, {}};
    std::printf("\n== %s processes, %s; load average %s at start\n", label.c_str(), userText().c_str(),
                row.loadAtStart.c_str());
    // With the space before it, the 53-character heading spans 54 characters, the width of the six
    // columns of 9 beneath it.
    std::printf("  %6s %9s %-53s %s\n", "window", "processes", " ms CPU per 2 s pass, children included",
                " resident MB");
    std::printf("  %6s %9s", "", "");
    for (const char* name : columnNames)
        std::printf(" %8s", name);
    for (Column column : {sampler, btop, app})
        std::printf(" %8s", columnNames[column]);
    std::printf("\n");
    for (int index = 1; index <= windowsPerRow; ++index) {
        row.windows.push_back(measureWindow(peers, windowSeconds));
        printWindow(index, row.windows.back());
    }
    row.loadAtEnd = loadAverage();
    std::printf(
        "  median (min–max) of the windows: sampler ÷ btop %s, sampler ÷ floor %s, sampler RSS ÷ btop %s, "
        "app ÷ btop %s\n",
        row.ratioText(sampler, btop).c_str(), row.ratioText(sampler, floor).c_str(),
        row.ratioText(sampler, btop, true).c_str(), row.ratioText(app, btop).c_str());
    std::printf("  load average %s at end\n", row.loadAtEnd.c_str());
    std::fflush(stdout);
    return row;
}

// The sampler's resident size at the end of each minute since it started, read on a thread of its own while
// the row's windows are taken.
class ResidentWatch {
public:
    // Keeps a reference to peers, so the PeerSet must outlive this object. The sampler must have
    // been started as well, because its run is used without a null check; compareWithPeers returns
    // early when the sampler isn't runnable.
    ResidentWatch(const PeerSet& peers, int minutes)
        : thread_([this, &peers, minutes] {
              for (int minute = 1; minute <= minutes; ++minute) {
                  // Waits for a fixed point in time, so the time a reading takes doesn't add up
                  // over the minutes. A minute already past is read at once.
                  std::this_thread::sleep_until(peers.started() + std::chrono::minutes(minute));
                  std::optional<ChildUse> use = peers.run(sampler)->use();
                  // A reading that fails is stored as 0, which keeps index and minute in step.
                  megabytes_.push_back(use ? static_cast<double>(use->rssKB) / 1024.0 : 0.0);
              }
          })
    {
    }

    ~ResidentWatch()
    {
        // report() has normally joined already. Without this, leaving early would destroy a
        // running thread, which ends the program.
        if (thread_.joinable())
            thread_.join();
    }

    // Waits for the last minute, then prints the first and last minute and the change.
    void report()
    {
        // Also makes megabytes_ readable without a lock, as its writer has finished. A second call
        // would throw, because the thread is no longer joinable.
        thread_.join();
        std::printf(
            "\n== the sampler's resident size at about 4,000 processes, started fresh at that count\n  ");
        for (size_t minute = 0; minute < megabytes_.size(); ++minute)
            std::printf("minute %zu: %.1f MB%s", minute + 1, megabytes_[minute],
                        minute + 1 < megabytes_.size() ? ", " : "\n");
        // Needs two readings and a first one above zero to divide by. From 40.0 to 42.0 MB is
        // printed as +5.0 %.
        if (megabytes_.size() >= 2 && megabytes_.front() > 0)
            std::printf("  first minute to minute %zu: %.1f → %.1f MB, %+.1f %%\n", megabytes_.size(),
                        megabytes_.front(), megabytes_.back(),
                        (megabytes_.back() / megabytes_.front() - 1) * 100);
        std::fflush(stdout);
    }

private:
    // Declared before thread_ so that it exists when the thread starts to fill it; members are
    // built in the order of declaration.
    std::vector<double> megabytes_;
    std::thread thread_;
};

void printTable(const std::vector<Row>& rows, int windowSeconds)
{
    std::printf("\n== the table, %s; %d windows of %d s per row, median (min–max)\n", userText().c_str(),
                windowsPerRow, windowSeconds);
    std::printf("| row | processes | sampler ÷ btop | sampler ÷ floor | sampler RSS ÷ btop | app ÷ btop | "
                "load average at start → end |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    // ratiosLine fills four of the seven cells, so its separator must be the table's own.
    for (const Row& row : rows)
        std::printf("| %s | %zu | %s | %s → %s |\n", row.label.c_str(), row.processes(),
                    ratiosLine(row, " | ").c_str(), row.loadAtStart.c_str(), row.loadAtEnd.c_str());
    std::fflush(stdout);
}

} // namespace

// Four rows, plus whatever the memory watch needs beyond the row it runs beside. With 60 s windows
// a row is 10 + 3 × 60 = 190 s; a 10-minute watch adds 600 - 190 = 410 s, for 1170 s in total. A
// watch shorter than its row adds nothing.
int comparisonSeconds(const ComparisonOptions& options)
{
    int row = settleSeconds + windowsPerRow * options.windowSeconds;
    return 4 * row + std::max(0, options.steadyMinutes * 60 - row);
}

void compareWithPeers(const ComparisonOptions& options)
{
    Programs programs;
    // These three are required, since the main ratios are built from them. The check comes before
    // anything is started, so returning here leaves nothing to clean up.
    for (const std::string& needed : {programs.sampler, programs.floor, std::string("/usr/bin/btop")})
        if (!runnable(needed)) {
            std::printf("%s is missing: no comparison (`bash scripts/install-deps bench` installs btop)\n",
                        needed.c_str());
            return;
        }
    std::printf("\ncomparison as %s: %d windows of %d s per row at a 2 s period for every program, "
                "the sampler's resident size for %d minutes at about 4,000\n",
                userText().c_str(), windowsPerRow, options.windowSeconds, options.steadyMinutes);
    for (const char* optional : {"/usr/bin/htop", "/usr/bin/top"})
        if (!runnable(optional))
            std::printf("%s is missing: its column stays empty\n", optional);
    if (!runnable(programs.app))
        std::printf("%s is missing: the app's column stays empty\n", programs.app.c_str());

    // The idle children must outlive the rows they serve even when the windows are long.
    int lifetime = comparisonSeconds(options) + 600;
    std::vector<Row> rows;
    {
        // The block ends these programs before the next stage starts fresh ones.
        PeerSet peers(programs);
        rows.push_back(measureRow("about 1,100", peers, options.windowSeconds));
    }
    {
        // Declared before the programs so that they start with the processes in place. Destruction
        // runs in reverse: the watch, the programs, then the idle children.
        ProcessLoad load(4000, lifetime);
        PeerSet peers(programs);
        std::optional<ResidentWatch> watch;
        if (options.steadyMinutes > 0)
            watch.emplace(peers, options.steadyMinutes);
        rows.push_back(measureRow("about 4,000", peers, options.windowSeconds));
        // Blocks until the last minute has been read, which may be well after the row has
        // finished; the programs keep running until then.
        if (watch)
            watch->report();
    }
    {
        // Declared outside the inner block but filled inside it: the programs start under the
        // load, and survive when the load is destroyed at the inner brace. The last row thus
        // measures the same running programs after the process count has dropped.
        std::optional<PeerSet> peers;
        {
            ProcessLoad load(8000, lifetime);
            peers.emplace(programs);
            rows.push_back(measureRow("about 8,000", *peers, options.windowSeconds));
        }
        rows.push_back(measureRow("back at about 1,100", *peers, options.windowSeconds));
    }
    printTable(rows, options.windowSeconds);
}

} // namespace quorvel::bench
