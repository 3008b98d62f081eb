// The companion tool as a program: its MCP transcript over stdio, its switch, and its answers on this
// machine with and without the app.
#include "ToolRun.hpp"

#include "QuorvelShared/Json.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvel::testing {
namespace {

// Expected as the last line of status and why when no app is running, so the tests compare it with
// the last output line.
const std::string watchNote =
    "Quorvel isn't open, so this is from a look of a few seconds. Open it and it watches over time.";

// Turns each output line into one JSON value. A line that doesn't parse becomes a string holding
// its text, so the number of replies still matches the number of lines and a failed comparison
// shows what was written.
std::vector<json::Value> replies(const ToolResult& result)
{
    std::vector<json::Value> parsed;
    for (const std::string& line : lines(result.output))
        parsed.push_back(json::parse(line, json::Kind::any).value_or(json::Value("unparsable: " + line)));
    return parsed;
}

TEST(QuorvelTool, GoldenTranscriptOverStdio)
{
    ToolHome home(true);
    std::string input =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})"
        "\n[1,2]\n"
        R"({"jsonrpc":"2.0","id":"abc","method":"tools/list"})"
        "\n"
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
        "\n"
        R"({"jsonrpc":"2.0","id":null,"method":"resources/list"})"
        "\n";
    ToolResult result = runTool({toolPath(), "mcp"}, home.environment(), input);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    std::vector<json::Value> got = replies(result);
    // Five lines go in and four replies come out, because the notification has no id and gets no
    // answer. The indexes below rely on this: got[2] answers the fourth of the five messages as
    // they were sent minus one, the tools/list request is got[2] because the batch took got[1].
    ASSERT_EQ(got.size(), 4u) << result.output;
    EXPECT_EQ(got[0]["id"], 1);
    EXPECT_EQ(got[0]["result"]["protocolVersion"], "2025-03-26");
    EXPECT_EQ(got[0]["result"]["serverInfo"]["name"], "quorvel");
    EXPECT_EQ(got[0]["result"]["capabilities"], json::Value({{"tools", json::Value::object()}}));
    EXPECT_TRUE(
        got[0]["result"]["instructions"].get<std::string>().starts_with("Quorvel watches the user's computer"));
    EXPECT_EQ(got[1],
              *json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"))
        << "a batch is refused as an invalid request";
    // A string id must come back as the same string, just as the number 1 did above.
    EXPECT_EQ(got[2]["id"], "abc");
    EXPECT_EQ(got[2]["result"]["tools"].size(), 7u);
    // An id that is present but null still counts as a request, unlike the notification, so it
    // gets an error reply with a null id.
    EXPECT_EQ(got[3], *json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32601,
                                      "message":"Method not found: resources/list"}})"));
}

TEST(QuorvelTool, SwitchedOffItSaysSoAndRunsNoTool)
{
    // The settings file is an empty object here, so this also covers a setting that was never
    // written.
    ToolHome home(false);
    std::string input = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})"
                        "\n"
                        R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"
                        "\n"
                        R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"get_status"}})"
                        "\n";
    ToolResult result = runTool({toolPath(), "mcp"}, home.environment(), input);
    EXPECT_EQ(result.errors, "");
    std::vector<json::Value> got = replies(result);
    ASSERT_EQ(got.size(), 3u) << result.output;
    std::string off =
        "Quorvel's MCP server is switched off. Turn it on in Quorvel \u203A Settings \u203A Integrations.";
    EXPECT_EQ(got[0]["result"]["instructions"], off);
    EXPECT_EQ(got[1]["result"]["tools"], json::Value::array());
    // The refusal is a tool result marked as an error, not a JSON-RPC error, so its text arrives
    // where a tool's answer would.
    EXPECT_EQ(got[2]["result"]["isError"], true);
    EXPECT_EQ(got[2]["result"]["content"][0]["text"], off);
}

TEST(QuorvelTool, ToolCallsAnswerFromThisMachine)
{
    ToolHome home(true);
    std::string input =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_status"}})"
        "\n"
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_open_ports"}})"
        "\n"
        R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"get_history","arguments":{"hours":500}}})"
        "\n";
    ToolResult result = runTool({toolPath(), "mcp"}, home.environment(), input);
    EXPECT_EQ(result.errors, "");
    std::vector<json::Value> got = replies(result);
    ASSERT_EQ(got.size(), 3u) << result.output;
    EXPECT_EQ(got[0]["result"]["isError"], false);
    EXPECT_GT(got[0]["result"]["structuredContent"]["memoryTotalBytes"].get<double>(), 0);
    // The fresh home holds no now.json, so nothing claims that the app is running, whatever else
    // runs on the machine.
    EXPECT_EQ(got[0]["result"]["structuredContent"]["watchedByApp"], false);
    EXPECT_TRUE(got[1]["result"]["structuredContent"]["ports"].is_array());
    EXPECT_EQ(got[2]["result"]["content"][0]["text"],
              "There is no history yet. Quorvel records it while the app is running.");
}

// An AI app's first question is the one most likely to come while the server has read the machine once, and
// one reading has no CPU rates: the first answer must already see a busy core.
TEST(QuorvelTool, TheServersFirstStatusSeesABusyMachine)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output goes to /dev/null, where writes don't block. On a pipe that nobody reads, yes would
    // stop once the pipe was full and the core would go idle.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char program[] = "/usr/bin/yes";
    char* argv[] = {program, nullptr};
    pid_t burner = -1;
    ASSERT_EQ(posix_spawn(&burner, program, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    ToolHome home(true);
    ToolResult result = runTool({toolPath(), "mcp"}, home.environment(),
                                R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_status"}})"
                                "\n");
    // The burner is killed and reaped before the assertions, because a failed ASSERT returns from
    // the test at once and would leave it running.
    kill(burner, SIGKILL);
    waitpid(burner, nullptr, 0);
    std::vector<json::Value> got = replies(result);
    ASSERT_EQ(got.size(), 1u) << result.output;
    // One core of this machine's is busy all the time, whatever else runs.
    double oneCore = 100.0 / static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
    // cpuPercent is a share of the whole machine: with 8 cores, one busy core is 12.5 percent and
    // the threshold is 10. The margin of a fifth allows for a burner that doesn't get its core for
    // the full sampling time.
    EXPECT_GE(got[0]["result"]["structuredContent"]["cpuPercent"].get<double>(), 0.8 * oneCore)
        << got[0]["result"]["content"][0]["text"].get<std::string>();
}

TEST(QuorvelTool, StatusCarriesTheRunningAppsVerdict)
{
    // The MCP switch is off, yet the command line commands below must still answer.
    ToolHome home(false);
    ToolResult alone = runTool({toolPath(), "status"}, home.environment());
    EXPECT_EQ(alone.exitCode, 0);
    EXPECT_EQ(alone.errors, "") << "an answer carries no diagnostics, such as a sensor this machine lacks";
    // Calling back() on an empty vector is undefined, so empty output has to end the test here.
    ASSERT_FALSE(lines(alone.output).empty());
    EXPECT_EQ(lines(alone.output).back(), watchNote);
    EXPECT_EQ(lines(runTool({toolPath(), "why"}, home.environment()).output).back(), watchNote);

    // A program whose executable sits where the app's does stands in for the running app.
    std::string app = home.folder.path("Quorvel.app/Contents/MacOS/Quorvel");
    std::filesystem::create_directories(std::filesystem::path(app).parent_path());
    // A copy gives the process an executable path inside Quorvel.app. A symbolic link would
    // resolve to sleep itself.
    std::filesystem::copy_file("/bin/sleep", app);
    std::string seconds = "60";
    char* argv[] = {app.data(), seconds.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, app.c_str(), nullptr, nullptr, argv, environ), 0);
    // Written after the spawn because the file has to carry the pid of the process that stands in
    // for the app.
    home.folder.write(
        "data/Quorvel/now.json",
        R"({"pid":)" + std::to_string(pid) +
            R"(,"at":1.5,"state":1,"word":"Needs a look","headline":"Chrome is busy.","detail":"",)"
            R"("others":[],"normalBusy":[]})");
    ToolResult watched = runTool({toolPath(), "status"}, home.environment());
    ToolResult json = runTool({toolPath(), "why", "--json"}, home.environment());
    // Reaping matters as well as killing: until waitpid returns, the pid would still exist as a
    // zombie, and the last check needs it gone.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::vector<std::string> text = lines(watched.output);
    ASSERT_EQ(text.size(), 2u) << watched.output;
    // The word and the headline are joined with a full stop, and the empty detail adds nothing.
    // With the app's verdict present there are two lines and no closing note.
    EXPECT_EQ(text[0], "Needs a look. Chrome is busy.");
    EXPECT_TRUE(text[1].starts_with("CPU ")) << text[1];
    // The local variable json doesn't hide the namespace here, since a name before :: is looked up
    // among namespaces and types, not variables.
    EXPECT_EQ(json::parse(json.output).value_or(json::Value())["watchedByApp"], true);

    // Once that process is gone, the file is left behind and ignored.
    EXPECT_EQ(lines(runTool({toolPath(), "status"}, home.environment()).output).back(), watchNote);
}

TEST(QuorvelTool, CommandLineUsage)
{
    ToolHome home(false);
    // The cases are no command, an unknown one, a missing argument, a limit that isn't a number
    // and an argument too many. The first entry spells out its type so that the type of the list
    // can be deduced. Each case is copied into wrong, which lets the body change it.
    for (std::vector<std::string> wrong :
         {std::vector<std::string>{}, {"bogus"}, {"process"}, {"top", "--limit", "x"}, {"mcp", "extra"}}) {
        // runTool expects the program as the first argument, so the case with no command becomes a
        // list of one.
        wrong.insert(wrong.begin(), toolPath());
        ToolResult result = runTool(wrong, home.environment());
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.errors.starts_with("usage: quorvel")) << result.errors;
    }
    ToolResult history = runTool({toolPath(), "history", "--hours", "72"}, home.environment());
    EXPECT_EQ(history.output, "There is no history yet. Quorvel records it while the app is running.\n");
}

} // namespace
} // namespace quorvel::testing
