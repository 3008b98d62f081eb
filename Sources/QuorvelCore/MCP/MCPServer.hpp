#pragma once
// The Model Context Protocol server: JSON-RPC 2.0, one message per line on standard input and output, with
// four methods ("initialize", "ping", "tools/list", "tools/call") and seven tools answered by MacAnswers.
// It keeps nothing between messages: every request reads its environment anew, so the user's switch takes
// effect at the next request. It never quits anything; its one acting tool asks the running app to put a
// question to the user.

#include "QuorvelCore/CLI/MacAnswers.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelShared/Json.hpp"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

class MCPServer {
public:
    struct Environment {
        // Whether the user has switched the server on.
        std::function<bool()> isEnabled;
        // An answer engine over a current reading of the machine; true asks for one with listening ports.
        std::function<MacAnswers(bool withPorts)> answers;
        // The history store opened for reading, or null when there is none.
        std::function<std::shared_ptr<const HistoryStore>()> history;
        // Asks the running app to put a quit question to the user; false when no app could be asked.
        std::function<bool(const std::string& appName)> askToQuit;
        // The version reported in "serverInfo".
        std::string version;
        // The user's home folder, for the ports tool.
        std::string home;
        // Wall-clock seconds now and the time zone history times are written in; asked only by the history
        // tool, so a server that is only initialised never loads the zone data.
        std::function<double()> now;
        std::function<std::string()> timeZone;
    };

    static constexpr std::array<std::string_view, 4> protocolVersions{"2025-11-25", "2025-06-18",
                                                                      "2025-03-26", "2024-11-05"};
    static constexpr std::string_view fallbackVersion = "2025-06-18";
    // Longest line read (without its line end): 4 MiB. A longer one is answered as a parse error and skipped
    // to its end. Nesting is limited by json::maximumDepth (256 levels).
    static constexpr size_t maxLineBytes = 4u << 20;
    // A pause in the client's requests this long hands the memory the answers freed back to the system.
    static constexpr std::chrono::milliseconds idleBeforeTrim{200};

    static std::string switchedOff();
    static std::string instructions();
    // The seven tool descriptions in their order, built once.
    static const json::Value& tools();

    explicit MCPServer(Environment environment);

    // Reads lines from `input` until its end, answering each on `output` with one write per reply.
    void runOnStdio(int input = 0, int output = 1);

    // The reply to one line without its line feed, or absent when nothing is to be sent.
    std::optional<std::string> handle(std::string_view line);
    // The reply to one parsed message, or absent.
    std::optional<json::Value> handle(const json::Value& message);

    // Runs one tool and gives its "tools/call" result.
    json::Value call(const std::string& name, const json::Value& arguments);

    // The integer reading of a tool argument: a whole number as it is, a fraction cut toward zero, held
    // within the range of `int` (a number beyond any double, "1e999", too); absent for anything that is not
    // a number, and for NaN or infinity.
    static std::optional<int> integerArgument(const json::Value* value);

private:
    json::Value askToQuit(const json::Value& arguments);

    Environment environment_;
};

} // namespace quorvel
