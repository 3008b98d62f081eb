#pragma once
// Per-process CPU and resident size from /bin/ps, for processes whose counters the app cannot read itself.
// One run at a time on a worker thread, stopped after 2 seconds; its output is read while it runs. The rows
// of the last successful run are handed out only while they are fresh, so a ps that stopped working does not
// keep old figures looking current.

#include "Platform/Process/ChildProcess.hpp"
#include "QuorvelCore/Clock/Clock.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvel {

class PSFallback {
public:
    struct Row {
        // ps's CPU percentage; 100 is one core fully busy. (Linux ps averages over the process's life.)
        double cpuOfOneCore = 0;
        // Resident memory, bytes.
        std::uint64_t rss = 0;

        friend bool operator==(const Row&, const Row&) = default;
    };
    using Rows = std::unordered_map<std::int32_t, Row>;

    struct Options {
        std::string toolPath = "/bin/ps";
        std::vector<std::string> arguments = {"-Ao", "pid=,pcpu=,rss="};
        double timeoutSeconds = 2.0;
        // Rows older than this are not handed out: three runs at the slowest cadence (15 s).
        double maxAgeSeconds = 45.0;
    };

    explicit PSFallback(const Clock& clock = SystemClock::shared()) : PSFallback(Options{}, clock) {}
    PSFallback(Options options, const Clock& clock) : options_(std::move(options)), clock_(&clock) {}

    // Starts one ps run unless one is in progress; returns at once.
    void refresh();
    bool isRunning() const { return runner_.isRunning(); }
    // Waits for a run in progress (tests, shutdown).
    void wait() { runner_.wait(); }

    // The last successful run's rows while they are at most maxAgeSeconds old; empty otherwise.
    Rows rows() const;
    // Uptime of the last successful run; absent before the first.
    std::optional<double> rowsAt() const;

    // ps output ("pid pcpu rss" per line, a decimal comma accepted) to rows; bad lines are skipped.
    static Rows parse(std::string_view output);

private:
    Options options_;
    const Clock* clock_;
    mutable std::mutex mutex_;
    Rows rows_;
    std::optional<double> rowsAt_;
    ChildRunner runner_; // last: joined before the fields above go away
};

} // namespace quorvel
