#pragma once
// Per-process network rates from a nettop-style tool (quorvel-nettop prints the same CSV as nettop:
// "name.pid,bytes_in,bytes_out"). One run at a time on a worker thread, stopped after 2 seconds, its output
// read while it runs. Rates describe the time between the last two usable runs. A run that fails turns the
// nettop switch off for the rest of the run and clears the rates, so stale figures are never shown as
// current.

#include "Platform/Process/ChildProcess.hpp"
#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvel {

class NettopReader {
public:
    struct Rate {
        double inBps = 0;
        double outBps = 0;
        friend bool operator==(const Rate&, const Rate&) = default;
    };
    struct Bytes {
        std::uint64_t in = 0;
        std::uint64_t out = 0;
        friend bool operator==(const Bytes&, const Bytes&) = default;
    };
    using Rates = std::unordered_map<std::int32_t, Rate>;
    using Table = std::unordered_map<std::int32_t, Bytes>;

    struct Options {
        std::string toolPath = defaultToolPath();
        std::vector<std::string> arguments = {"-P", "-L", "1", "-x", "-J", "bytes_in,bytes_out"};
        double timeoutSeconds = 2.0;
    };

    NettopReader(FeatureFlags& flags, const Clock& clock = SystemClock::shared())
        : NettopReader(flags, Options{}, clock)
    {
    }
    NettopReader(FeatureFlags& flags, Options options, const Clock& clock)
        : flags_(&flags), options_(std::move(options)), clock_(&clock)
    {
    }

    // Starts one run unless one is in progress or the nettop switch is off; returns at once.
    void refresh();
    bool isRunning() const { return runner_.isRunning(); }
    void wait() { runner_.wait(); }

    // The rates of the last usable run (empty before two usable runs and after a failure).
    Rates rates() const;
    // Forgets rates and baseline (network detail switched off).
    void reset();
    // Turns a parsed table into rates against the previous one.
    void apply(const Table& table);

    // CSV lines "name.pid,in,out": the pid after the last dot of the first field, bytes summed per pid; the
    // header and malformed lines are skipped.
    static Table parse(std::string_view output);
    // quorvel-nettop beside the running executable.
    static std::string defaultToolPath();

private:
    FeatureFlags* flags_;
    Options options_;
    const Clock* clock_;
    mutable std::mutex mutex_;
    Rates rates_;
    Table previous_;
    std::optional<double> previousAt_;
    ChildRunner runner_; // last: joined before the fields above go away
};

} // namespace quorvel
