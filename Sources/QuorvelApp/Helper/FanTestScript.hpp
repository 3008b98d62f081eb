#pragma once
// The timed fan self-check run from the launch arguments ("qv.fanTest <log file>", "qv.fanTestStops"):
// holds the fans at half speed for a few seconds through the helper and writes, line by line, what the
// helper reports, into a log file that is replaced with all lines so far after each one. Main thread only.

#include "QuorvelApp/Helper/FanControl.hpp"
#include "QuorvelApp/Helper/HelperClient.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class FanTestScript {
public:
    struct Environment {
        FanCalls fans;
        std::function<HelperClient::State()> helperState;
        // Runs work on the main thread, `seconds` from now.
        std::function<void(double seconds, std::function<void()>)> after;
        std::function<std::string()> timeOfDay;
    };

    FanTestScript(Environment environment, std::string path, bool stops);

    void start(std::function<void()> done = {});
    const std::vector<std::string>& lines() const { return lines_; }

    // "#0 2150 rpm, mode 1, target 3600, range 1200–6000; unlock key absent; held true; controllable"
    static std::string describe(const std::optional<FanStatusWire>& status);
    // notInstalled, running(version: "1.1"), broken("…")
    static std::string stateText(const HelperClient::State& state);

private:
    void write(const std::string& text);
    void waitForHelper(int checks);
    void holdAt(std::size_t step, bool heldBefore);
    void afterLease(std::size_t label);
    void finish();

    Environment env_;
    std::string path_;
    bool stops_;
    std::vector<std::string> lines_;
    std::function<void()> done_;
};

} // namespace quorvel
