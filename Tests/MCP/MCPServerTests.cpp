/*
 * Drives the MCP server with JSON-RPC lines and checks what comes back, from single requests up to
 * the loop over file descriptors. A fake host supplies the snapshot and records what the server
 * asks of it, so the tests can also prove that something was not asked. The server's callbacks
 * point into that host: it must outlive the server, and a field changed between two requests takes
 * effect at the next. Some helpers parse the reply for comparing values, another keeps its exact
 * text for checks on bytes, ids and key order.
 */
#include "../CLI/AnswersTestSupport.hpp"

#include "QuorvelCore/MCP/MCPServer.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel::testing {
namespace {

// A server over a fixed snapshot whose environment counts what it is asked.
struct FakeHost {
    bool enabled = true;
    // When false, a quit request is refused and not recorded, as if nothing were there to ask the
    // user.
    bool appRunning = true;
    int answersAsked = 0;
    int historyAsked = 0;
    // One entry for each time answers were asked for, telling whether ports were wanted with them.
    std::vector<bool> portsWanted;
    std::vector<std::string> quitRequests;
    std::vector<std::pair<int, MacAnswers::Sort>> tops;
    // "System" has the macOS kind so that a quit request for it can be refused, and the port's
    // folder lies under the fake home so that its shortening to "~" can be seen. testing::snapshot
    // needs its qualifier because the member of the same name hides the function here.
    Snapshot snapshot = [] {
        AppGroup safari = row("Safari", 30, {process(10, "Safari", 120)});
        AppGroup system = row("System", 3, {process(11, "kworker")}, AppGroup::Kind::macOS);
        Snapshot s = testing::snapshot({safari, system});
        s.ports = {port(3000, "node", false, "/home/ann/site")};
        return s;
    }();

    // The callbacks capture `this`, so a FakeHost must stay in place, neither moved nor destroyed,
    // while its server is in use.
    MCPServer server()
    {
        MCPServer::Environment environment;
        environment.isEnabled = [this] { return enabled; };
        environment.answers = [this](bool withPorts) {
            ++answersAsked;
            portsWanted.push_back(withPorts);
            // Built from the snapshot as it is at this moment, so a test may add apps after it has
            // made the server. The ports flag is recorded but doesn't change the answers.
            return answers(snapshot);
        };
        environment.history = [this] {
            ++historyAsked;
            // A null store stands for having no history, which the history tool must put into
            // words.
            return std::shared_ptr<const HistoryStore>();
        };
        environment.askToQuit = [this](const std::string& name) {
            if (!appRunning)
                return false;
            quitRequests.push_back(name);
            return true;
        };
        environment.version = "0.1.0";
        environment.home = "/home/ann";
        // A fixed clock and time zone keep the replies the same on any machine and day.
        environment.now = [] { return 1'800'000'000.0; };
        environment.timeZone = [] { return std::string("UTC"); };
        return MCPServer(environment);
    }
};

json::Value reply(MCPServer& server, const std::string& line)
{
    std::optional<std::string> text = server.handle(std::string_view(line));
    // No reply becomes a JSON null, which tests check with is_null(). A real reply is an object,
    // so the two can't be confused.
    if (!text)
        return nullptr;
    // Replies are separated by newlines on the wire, so one inside a reply would split it in two.
    EXPECT_EQ(text->find('\n'), std::string::npos);
    return *json::parse(*text, json::Kind::any);
}

// The reply text to one line, exactly as the server writes it.
std::optional<std::string> answerLine(MCPServer& server, const std::string& line)
{
    return server.handle(std::string_view(line));
}

// The tool name and arguments are pasted in as they are: the name must need no JSON escaping, and
// the arguments must already be JSON. Names with control characters have to go through json::dump
// instead.
json::Value call(MCPServer& server, const std::string& tool, const std::string& arguments = "{}")
{
    return reply(server, R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" + tool +
                             R"(","arguments":)" + arguments + "}}")["result"];
}

std::string text(const json::Value& result)
{
    return result["content"][0]["text"].get<std::string>();
}

TEST(MCPServer, GoldenTranscript)
{
    FakeHost host;
    MCPServer server = host.server();
    const std::string parseError =
        R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})";
    // The id is given as JSON text, so a string id brings its own quotes: "3" for a number,
    // "\"q\"" for a string.
    auto invalid = [](const std::string& id) {
        return R"({"jsonrpc":"2.0","id":)" + id + R"(,"error":{"code":-32600,"message":"Invalid Request"}})";
    };
    struct Step {
        std::string request;
        std::string expected; // empty: no reply
    };
    // One server takes all the steps in turn, so a bad line must not upset the ones after it. A
    // message with an id but no usable method is an invalid request, while without an id it gets
    // no reply. Messages carrying a result or an error get none even with an id. An id of null
    // still counts as an id: resources/list with it is answered.
    std::vector<Step> steps{
        {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})",
         R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-03-26","capabilities":{"tools":{}},
             "serverInfo":{"name":"quorvel","title":"Quorvel","version":"0.1.0"},
             "instructions":)" +
             json::dump(MCPServer::instructions()).value() + "}}"},
        {"[1,2]", invalid("null")},
        {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", invalid("null")},
        {"plain words", parseError},
        {"\"a string\"", parseError},
        {R"({"jsonrpc":"2.0","id":"abc","method":"tools/list"})",
         R"({"jsonrpc":"2.0","id":"abc","result":{"tools":)" + json::dump(MCPServer::tools()).value() + "}}"},
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", ""},
        {R"({"jsonrpc":"2.0","id":3})", invalid("3")},
        {R"({"jsonrpc":"2.0","id":"q","method":42})", invalid(R"("q")")},
        {R"({"id":4,"method":null,"params":{}})", invalid("4")},
        {R"({"jsonrpc":"2.0","method":["ping"]})", ""},
        {R"({"jsonrpc":"2.0","id":5,"result":{}})", ""},
        {R"({"jsonrpc":"2.0","id":6,"error":{"code":1,"message":"no"}})", ""},
        {"{}", ""},
        {R"({"id":11,"method":"evil\u202e\u200b"})",
         R"({"jsonrpc":"2.0","id":11,"error":{"code":-32601,"message":"Method not found: evil\\u202e\\u200b"}})"},
        {R"({"jsonrpc":"2.0","id":null,"method":"resources/list"})",
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32601,"message":"Method not found: resources/list"}})"},
        {R"({"id":7,"method":"ping"})", R"({"jsonrpc":"2.0","id":7,"result":{}})"},
        {R"({"id":8,"method":"initialize","params":{"protocolVersion":"1999-01-01"}})", ""},
        {R"({"id":9,"method":"initialize","params":{"protocolVersion":5}})", ""},
        {R"({"id":10,"method":"initialize","params":[]})", ""},
    };
    for (const Step& step : steps) {
        json::Value got = reply(server, step.request);
        // For initialize an empty expectation means something else: the client asked for an
        // unknown version, or gave none that can be read, and the server must offer its own. The
        // quotes in the search keep "notifications/initialized" out of this branch.
        if (step.request.find("\"initialize\"") != std::string::npos && step.expected.empty()) {
            EXPECT_EQ(got["result"]["protocolVersion"], "2025-06-18") << step.request;
            continue;
        }
        // Values are compared after parsing, so key order and the line breaks in the expected
        // texts don't matter.
        if (step.expected.empty())
            EXPECT_TRUE(got.is_null()) << step.request;
        else
            EXPECT_EQ(got, *json::parse(step.expected)) << step.request;
    }
    // Handshake, ping, listing and errors must not set off the work of gathering answers.
    EXPECT_EQ(host.answersAsked, 0);
}

TEST(MCPServer, SwitchedOffAnswersButRunsNothing)
{
    FakeHost host;
    host.enabled = false;
    MCPServer server = host.server();
    json::Value init = reply(server, R"({"jsonrpc":"2.0","id":1,"method":"initialize"})");
    EXPECT_EQ(init["result"]["instructions"], MCPServer::switchedOff());
    EXPECT_EQ(init["result"]["protocolVersion"], "2025-06-18");
    EXPECT_EQ(reply(server, R"({"id":2,"method":"tools/list"})")["result"]["tools"], json::Value::array());
    // The made-up tool "nope" gets the same text as the real ones, so the switch is looked at
    // before the name.
    for (const char* tool : {"get_status", "get_history", "ask_to_quit_app", "nope"}) {
        json::Value result = call(server, tool, R"({"name":"Safari"})");
        EXPECT_EQ(result["isError"], true);
        EXPECT_EQ(text(result), "Quorvel's MCP server is switched off. Turn it on in Quorvel \u203A Settings "
                                "\u203A Integrations.");
        EXPECT_FALSE(result.contains("structuredContent"));
    }
    EXPECT_EQ(reply(server, R"({"id":3,"method":"ping"})")["result"], json::Value::object());
    // The counters only go up, so a sum of zero means both are zero.
    EXPECT_EQ(host.answersAsked + host.historyAsked, 0);
    EXPECT_TRUE(host.quitRequests.empty());

    // The switch is read again at the next request.
    host.enabled = true;
    EXPECT_EQ(reply(server, R"({"id":4,"method":"tools/list"})")["result"]["tools"].size(), 7u);
}

TEST(MCPServer, ToolListOrderAndAnnotations)
{
    const json::Value& tools = MCPServer::tools();
    std::vector<std::string> names;
    for (const json::Value& tool : tools) {
        names.push_back(tool["name"]);
        EXPECT_EQ(tool.size(), 5u);
        // The two sides must agree for each tool: the hint is there for ask_to_quit_app and absent
        // elsewhere.
        EXPECT_EQ(tool["annotations"].contains("destructiveHint"), tool["name"] == "ask_to_quit_app");
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"get_status", "why_is_my_mac_slow", "list_apps", "explain_process",
                                        "list_open_ports", "get_history", "ask_to_quit_app"}));
    // These indexes rest on the order checked just above: 6 is ask_to_quit_app and 3 is
    // explain_process.
    EXPECT_EQ(tools[6]["annotations"]["readOnlyHint"], false);
    EXPECT_EQ(tools[3]["inputSchema"]["required"], json::Value::array({"name"}));
}

TEST(MCPServer, ToolArguments)
{
    FakeHost host;
    MCPServer server = host.server();
    struct Case {
        const char* arguments;
        size_t rows;
        const char* first;
    };
    // A third app, large in memory and low in everything else, so that it comes first only when
    // the list is sorted by memory.
    host.snapshot.apps.push_back(row("Big", 1, {process(20, "big", 1, 8ull << 30)}));
    // A limit is cut to a whole number and then held to at least 1: 1.7 gives 1 row, and so do 0
    // and -2.5. Large limits such as 500 or 1e300 give the three rows there are. A value of the
    // wrong type, like "1", counts as not given, and "Memory" with a capital leaves the default
    // order.
    for (Case c :
         {Case{"{}", 3, "Safari"}, Case{R"({"limit":0})", 1, "Safari"}, Case{R"({"limit":500})", 3, "Safari"},
          Case{R"({"limit":1.7})", 1, "Safari"}, Case{R"({"limit":"1"})", 3, "Safari"},
          Case{R"({"limit":-2.5})", 1, "Safari"}, Case{R"({"limit":1e300})", 3, "Safari"},
          Case{R"({"sort":"Memory"})", 3, "Safari"}, Case{R"({"sort":"memory"})", 3, "Big"}}) {
        json::Value result = call(server, "list_apps", c.arguments);
        EXPECT_EQ(result["isError"], false) << c.arguments;
        EXPECT_EQ(result["structuredContent"]["apps"].size(), c.rows) << c.arguments;
        EXPECT_EQ(result["structuredContent"]["apps"][0]["name"], c.first) << c.arguments;
    }
    // A null pointer stands for an argument that wasn't sent. Fractions are cut toward zero, so
    // -2.5 gives -2 where rounding down would give -3.
    EXPECT_EQ(MCPServer::integerArgument(nullptr), std::nullopt);
    json::Value number = 3.7;
    EXPECT_EQ(MCPServer::integerArgument(&number), 3);
    number = -2.5;
    EXPECT_EQ(MCPServer::integerArgument(&number), -2);
    number = "5";
    EXPECT_EQ(MCPServer::integerArgument(&number), std::nullopt);

    // A name of spaces is treated as none at all. Further down, " safari " finds Safari, so names
    // are trimmed and compared without regard to case.
    EXPECT_EQ(text(call(server, "explain_process", R"({"name":"   "})")), "Pass the process or app name.");
    EXPECT_EQ(call(server, "explain_process", R"({"name":42})")["isError"], true);
    EXPECT_EQ(call(server, "explain_process", R"({"name":" safari "})")["structuredContent"]["name"],
              "Safari");

    json::Value history = call(server, "get_history", R"({"hours":500})");
    EXPECT_EQ(text(history), "There is no history yet. Quorvel records it while the app is running.");
    EXPECT_EQ(host.historyAsked, 1);

    json::Value ports = call(server, "list_open_ports");
    // The readable text shortens the home folder, while the structured part keeps the full path
    // for programs.
    EXPECT_NE(text(ports).find("~/site"), std::string::npos);
    EXPECT_EQ(ports["structuredContent"]["ports"][0]["folder"], "/home/ann/site");
    // Covers every call made so far in this test: list_apps and explain_process ran too, yet just
    // the port listing wanted ports.
    EXPECT_EQ(std::count(host.portsWanted.begin(), host.portsWanted.end(), true), 1);

    // Without params the tool name reads as empty, hence the gap before the full stop in the
    // message.
    json::Value unknown = reply(server, R"({"id":5,"method":"tools/call"})")["result"];
    EXPECT_EQ(text(unknown), "There's no tool called .");
    EXPECT_EQ(unknown["isError"], true);
}

TEST(MCPServer, AskToQuit)
{
    FakeHost host;
    MCPServer server = host.server();
    EXPECT_EQ(text(call(server, "ask_to_quit_app", R"({"name":42})")), "Pass the app's name.");
    EXPECT_EQ(text(call(server, "ask_to_quit_app", R"({"name":"System"})")),
              "System is part of macOS, not an app you opened. Quorvel doesn't offer to quit it.");
    // Both refusals above are decided by the server itself, before the host is asked.
    EXPECT_TRUE(host.quitRequests.empty());

    // The host receives the app's own name, "Safari", and not the " safari" that was typed.
    json::Value asked = call(server, "ask_to_quit_app", R"({"name":" safari"})");
    EXPECT_EQ(asked["isError"], false);
    EXPECT_FALSE(asked.contains("structuredContent"));
    EXPECT_EQ(text(asked),
              "Quorvel is asking the user whether to quit Safari. Nothing has been quit: it only "
              "happens if they say yes there.");
    EXPECT_EQ(host.quitRequests, std::vector<std::string>{"Safari"});

    // The callback reads this field when it is called, so the same server now finds nobody to ask.
    host.appRunning = false;
    json::Value closed = call(server, "ask_to_quit_app", R"({"name":"Safari"})");
    EXPECT_EQ(closed["isError"], true);
    EXPECT_EQ(text(closed), "Quorvel isn't open, so it can't ask the user. Nothing was quit.");
}

// An AI app reads the text content as it comes: a name's control, override and invisible characters (tag
// characters spelling words, zero-width spaces, direction marks) show there as escapes, while
// structuredContent keeps the name, and the quit request names the app exactly.
TEST(MCPServer, TextContentShowsNamesEscapedAndStructuredContentKeepsThem)
{
    FakeHost host;
    const std::string name = "nl\nX\x1b[2J\u202Eexe";
    const std::string shown = "nl\\nX\\x1b[2J\\u202eexe";
    // U+E0069 lies beyond four hex digits, so its visible form is the eight-digit \U000e0069.
    const std::string invisible = "t\U000E0069\u200B\u200F";
    const std::string invisibleShown = "t\\U000e0069\\u200b\\u200f";
    // Each insertion goes to the front, so the name added second ends up at index 0 and this one
    // at index 1, where the structured check below looks for it.
    host.snapshot.apps.insert(host.snapshot.apps.begin(), row(name, 50, {process(30, name, 50)}));
    host.snapshot.apps.insert(host.snapshot.apps.begin(), row(invisible, 60, {process(31, invisible, 60)}));
    host.snapshot.ports.push_back(port(4000, invisible, false, "/home/ann/site"));
    MCPServer server = host.server();
    // Builds the message as a value and lets json::dump escape it, since these names would break a
    // line put together by hand.
    auto request = [&](const json::Value& params) {
        json::Value message = {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", params}};
        return reply(server, json::dump(message).value())["result"];
    };
    json::Value apps = request({{"name", "list_apps"}});
    EXPECT_NE(text(apps).find(shown), std::string::npos) << text(apps);
    EXPECT_NE(text(apps).find(invisibleShown), std::string::npos) << text(apps);
    json::Value ports = request({{"name", "list_open_ports"}});
    EXPECT_NE(text(ports).find(invisibleShown), std::string::npos) << text(ports);
    // Finding the escaped form isn't enough: the raw character must be gone from the text as well.
    EXPECT_EQ(text(ports).find("\u200B"), std::string::npos);
    EXPECT_EQ(apps["structuredContent"]["apps"][1]["name"], name);
    json::Value explained = request({{"name", "explain_process"}, {"arguments", {{"name", name}}}});
    EXPECT_EQ(text(explained).substr(0, shown.size()), shown);
    EXPECT_EQ(explained["structuredContent"]["name"], name);
    json::Value asked = request({{"name", "ask_to_quit_app"}, {"arguments", {{"name", name}}}});
    EXPECT_NE(text(asked).find("whether to quit " + shown + "."), std::string::npos);
    // The host has to find the app by this name, so it gets the raw one, not the form shown to the
    // reader.
    EXPECT_EQ(host.quitRequests, std::vector<std::string>{name});
    // Names sent by the client are escaped too, even when they match nothing: \a is byte 07 and
    // shows as \x07.
    EXPECT_EQ(text(request({{"name", "\u202Etool\a"}})), "There's no tool called \\u202etool\\x07.");
    EXPECT_EQ(text(request({{"name", "ask_to_quit_app"}, {"arguments", {{"name", "gone\r"}}}})),
              "No app called gone\\r is running.");
}

// Ids beyond 64 bits came back as floats, and a lone surrogate in one was a parse error.
TEST(MCPServer, IdsGoBackExactlyAsTheyCame)
{
    FakeHost host;
    MCPServer server = host.server();
    // The first id is 2 to the 64th, one more than an unsigned 64-bit number holds, and the second
    // is one below the signed minimum. The others would change if they were decoded and written
    // again: "1E5" could lose its form, and "\/" its backslash.
    for (std::string id : {"18446744073709551616", "-9223372036854775809", "123456789012345678901234567890",
                           R"("\ud800")", "1E5", R"("caf\u00e9 \/")", "0", "null"}) {
        // Compared as raw text, because parsing the reply would hide just the differences this
        // test is after. That also fixes the key order: id, jsonrpc, result.
        std::optional<std::string> got = answerLine(server, R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"ping"})");
        EXPECT_EQ(got, R"({"id":)" + id + R"(,"jsonrpc":"2.0","result":{}})");
        got = answerLine(server, R"({"id":)" + id + R"(,"method":"nope"})");
        EXPECT_EQ(got, R"({"error":{"code":-32601,"message":"Method not found: nope"},"id":)" + id +
                           R"(,"jsonrpc":"2.0"})");
    }
}

// A number beyond the range of a double anywhere in a request used to turn the reply into a parse error.
TEST(MCPServer, NumbersBeyondADoubleAreArgumentsOutOfRange)
{
    FakeHost host;
    host.snapshot.apps.push_back(row("Big", 1, {process(20, "big", 1, 8ull << 30)}));
    MCPServer server = host.server();
    struct Case {
        const char* arguments;
        size_t rows;
    };
    // 1e999 acts as a very large limit and gives all three rows, while -1e999 is held to 1. In the
    // last case the huge number sits in an argument the tool doesn't use, and the limit of 2 still
    // applies.
    for (Case c : {Case{R"({"limit":1e999})", 3}, Case{R"({"limit":-1e999})", 1}, Case{R"({"limit":1e400})", 3},
                   Case{R"({"limit":2,"extra":{"deep":[[-1e999]]}})", 2}}) {
        json::Value result = call(server, "list_apps", c.arguments);
        EXPECT_EQ(result["isError"], false) << c.arguments;
        EXPECT_EQ(result["structuredContent"]["apps"].size(), c.rows) << c.arguments;
    }
    EXPECT_EQ(text(call(server, "get_history", R"({"hours":1e999})")),
              "There is no history yet. Quorvel records it while the app is running.");
    // An id is never turned into a number, so even 1e999 goes back as it was written.
    EXPECT_EQ(answerLine(server, R"({"id":1e999,"method":"ping","params":{"x":1e400}})"),
              R"({"id":1e999,"jsonrpc":"2.0","result":{}})");
}

// The reader is strict, and its limits are one figure each: 256 levels of nesting, 4 MiB a line.
TEST(MCPServer, StrictJsonAndItsLimits)
{
    FakeHost host;
    MCPServer server = host.server();
    const std::string parseError =
        R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})";
    const std::string pong = R"({"id":1,"jsonrpc":"2.0","result":{}})";
    // The message object is the first level, so depth - 1 arrays inside it make exactly `depth`
    // levels.
    auto nested = [](int depth) {
        return R"({"id":1,"method":"ping","params":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') +
               "}";
    };
    struct Case {
        std::string line;
        std::string expected;
    };
    // The first line gives its length because a plain C string would end at the NUL and lose what
    // follows. A byte order mark and a repeated key are errors. Broken UTF-8 is an error in a key
    // but accepted in a value. The last two lines sit on either side of the nesting limit.
    const std::vector<Case> cases = {
        {std::string("{\"id\":1,\"method\":\"ping\"}\0garbage", 33), parseError},
        {"\xEF\xBB\xBF{\"id\":1,\"method\":\"ping\"}", parseError},
        {R"({"id":1,"id":2,"method":"ping"})", parseError},
        {R"({"id":1,"method":"ping","method":"tools/call"})", parseError},
        {"{\"id\":1,\"method\":\"ping\",\"k\xc3\":1}", parseError},
        {"{\"id\":1,\"method\":\"ping\",\"v\":\"\xc3\"}", pong},
        {nested(json::maximumDepth), pong},
        {nested(json::maximumDepth + 1), parseError},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answerLine(server, c.line), c.expected) << c.line.substr(0, 60);
}

TEST(MCPServer, StdioLoopAnswersLineByLine)
{
    FakeHost host;
    MCPServer server = host.server();
    // The server reads input[0] and writes output[1]; the test holds the opposite ends.
    int input[2], output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    // A request of exactly the longest line is answered; one byte more is a parse error.
    const std::string request = R"({"id":3,"method":"ping","params":{"pad":""}})";
    std::string longest = request;
    // The position is between the two quotes of "pad", so the filling lands inside the string, and
    // the line comes to exactly maxLineBytes.
    longest.insert(request.find("\"\"") + 1, MCPServer::maxLineBytes - request.size(), 'x');
    // The two blank lines get no reply, and the overlong one gets a single parse error. The
    // longest line passes with "\r\n" behind it, so the line ending doesn't count toward the
    // limit, but one space in front makes it too long. The last request has no newline and is
    // answered at the end of input. That makes five replies.
    std::string lines = "\n  \t \r\n"
                        R"({"id":1,"method":"ping"})"
                        "\r\n" +
                        std::string(MCPServer::maxLineBytes + 10, 'x') +
                        "\n" + longest + "\r\n" + " " + longest + "\n" +
                        R"({"id":2,"method":"ping"})";
    // The input is several times the longest line, far more than a pipe holds. Written from this
    // thread it would block, with the server not yet reading. Closing the end afterwards is what
    // lets the loop finish.
    std::thread writer([&] {
        (void)!write(input[1], lines.data(), lines.size());
        close(input[1]);
    });
    server.runOnStdio(input[0], output[1]);
    writer.join();
    // The read loop below ends when no writer is left, so this end must be closed first or the
    // last read would wait forever.
    close(output[1]);
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<size_t>(n));
    close(input[0]);
    close(output[0]);
    EXPECT_EQ(got,
              "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
              "{\"error\":{\"code\":-32700,\"message\":\"Parse error\"},\"id\":null,\"jsonrpc\":\"2.0\"}\n"
              "{\"id\":3,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
              "{\"error\":{\"code\":-32700,\"message\":\"Parse error\"},\"id\":null,\"jsonrpc\":\"2.0\"}\n"
              "{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

} // namespace
} // namespace quorvel::testing
