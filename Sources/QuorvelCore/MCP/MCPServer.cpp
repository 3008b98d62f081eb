/*
 * Runs a request loop: bytes read from a descriptor are cut into lines by MCPLineReader, each line
 * is parsed and dispatched by its JSON-RPC method, and the encoded reply is written before the
 * next line is taken. "tools/call" goes on to call, which picks a tool by name, gets an answer
 * through the environment's functions and wraps it with MCPTools. The on/off switch is asked for
 * in "initialize", "tools/list" and "tools/call", while "ping" answers either way. Failures inside
 * a tool come back as ordinary results marked as errors, not as JSON-RPC errors.
 */
#include "QuorvelCore/MCP/MCPServer.hpp"

#include "QuorvelCore/CLI/AnswerText.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/MCP/MCPEnvelope.hpp"
#include "QuorvelCore/MCP/MCPLineReader.hpp"
#include "QuorvelCore/MCP/MCPTools.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <malloc.h>
#include <poll.h>
#include <unistd.h>

namespace quorvel {
namespace {

// Writes all of `bytes`; false when the other end is gone.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // write may take only part of the bytes: if 10 of 25 go out, the loop carries on with the
        // other 15.
        ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

// Whether `fd` has input (or its end) within `wait`.
bool inputWithin(int fd, std::chrono::milliseconds wait)
{
    pollfd watched{fd, POLLIN, 0};
    int ready = 0;
    // A signal restarts the poll with the full wait, so the total can exceed `wait`.
    do
        ready = ::poll(&watched, 1, static_cast<int>(wait.count()));
    while (ready < 0 && errno == EINTR);
    // Only a timeout gives 0. A hang-up or a poll error counts as input too, which leaves it to
    // the read that follows to find the end or the error.
    return ready != 0;
}

} // namespace

std::string MCPServer::switchedOff()
{
    return tr(
        "Quorvel's MCP server is switched off. Turn it on in Quorvel \u203A Settings \u203A Integrations.");
}

std::string MCPServer::instructions()
{
    return tr("Quorvel watches the user's Mac and explains it in plain English: what is slowing it down, what "
              "each process is, and whether it is safe to quit. Use why_is_my_mac_slow first when the Mac feels "
              "slow. Explanations of processes come from Quorvel's written guide; when it has no entry it says "
              "so, and you should not guess. You cannot quit anything: ask_to_quit_app only asks the user in "
              "Quorvel.");
}

const json::Value& MCPServer::tools()
{
    // Built on the first call and kept, so the titles and descriptions stay in the language set at
    // that moment; translations must be in place before then.
    static const json::Value descriptions = MCPTools::descriptions();
    return descriptions;
}

MCPServer::MCPServer(Environment environment) : environment_(std::move(environment)) {}

void MCPServer::runOnStdio(int input, int output)
{
    // Encoded once, as this reply has no part that depends on the request.
    const std::string parseErrorLine = *MCPEnvelope::encode(MCPEnvelope::parseError()) + "\n";
    MCPLineReader reader(maxLineBytes);
    bool answeredSinceTrim = false;
    auto answer = [&](const MCPLineReader::Line& line) {
        if (line.tooLong)
            return writeAll(output, parseErrorLine);
        // A blank line is passed over without a reply; handle would answer it with a parse error.
        if (AnswerText::trimmedName(line.text).empty())
            return true;
        std::optional<std::string> reply = handle(line.text);
        // Set even when there is no reply, since parsing the message used memory as well.
        answeredSinceTrim = true;
        // Having nothing to send returns true and reading goes on. A failed write returns false,
        // which feed passes back to end the loop.
        return !reply || writeAll(output, *reply + "\n");
    };
    char chunk[65536];
    for (;;) {
        // The next call may be minutes away: once the client pauses, what the answers freed goes back to the
        // system rather than waiting in the allocator. Not after every answer: a trim hands each free stretch
        // back again, and every one of those costs the other processors a TLB flush, which a client calling
        // tools back to back would wait for.
        if (answeredSinceTrim && !inputWithin(input, idleBeforeTrim)) {
            malloc_trim(0);
            // Cleared so that no second trim happens until another line has been handled.
            answeredSinceTrim = false;
        }
        ssize_t got = ::read(input, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the input, and a read error is treated the same way. Both lead to
        // finish, so a last line without a line feed is still answered.
        if (got <= 0)
            break;
        if (!reader.feed(std::string_view(chunk, static_cast<size_t>(got)), answer))
            return;
    }
    reader.finish(answer);
}

// Sorts messages by their top level: an object goes to the overload below, an array is an invalid
// request, and a bare value such as 42 gets the same parse error as broken JSON.
std::optional<std::string> MCPServer::handle(std::string_view line)
{
    std::optional<json::Value> message = MCPEnvelope::read(line);
    std::optional<json::Value> reply;
    if (!message)
        reply = MCPEnvelope::parseError();
    else if (message->is_object())
        reply = handle(*message);
    else if (message->is_array())
        reply = MCPEnvelope::invalidRequest(nullptr); // a batch, which this server does not take
    else
        reply = MCPEnvelope::parseError();
    if (!reply)
        return std::nullopt;
    return MCPEnvelope::encode(*reply);
}

std::optional<json::Value> MCPServer::handle(const json::Value& message)
{
    if (!message.is_object() || message.empty())
        return std::nullopt;
    if (!message.contains("id"))
        return std::nullopt; // a notification, never answered
    const json::Value& id = message["id"];
    // A missing method reads as null, so it lands in the same branch as a method that is not a
    // string.
    std::optional<std::string> method = json::asString(message.value("method", json::Value()));
    if (!method) {
        // The client's own responses carry a result or an error and no method; they get no reply. Anything
        // else with an id is a request the client waits on: it is told the request was not valid.
        if (!message.contains("method") && (message.contains("result") || message.contains("error")))
            return std::nullopt;
        return MCPEnvelope::invalidRequest(id);
    }
    const json::Value* paramsFound = json::member(message, "params");
    // Params that are missing or not an object become an empty object, so the lookups below simply
    // find nothing.
    json::Value params = paramsFound && paramsFound->is_object() ? *paramsFound : json::Value::object();

    if (*method == "initialize") {
        // A client that asks for a version in protocolVersions gets that one back; one that asks
        // for another, or for none, gets fallbackVersion.
        std::string version(fallbackVersion);
        if (std::optional<std::string> asked = json::string(params, "protocolVersion"))
            if (std::find(protocolVersions.begin(), protocolVersions.end(), *asked) != protocolVersions.end())
                version = *asked;
        // Initialising succeeds even when the server is off; the instructions then say how to
        // switch it on.
        bool enabled = environment_.isEnabled();
        return MCPEnvelope::result(
            id,
            {{"protocolVersion", version},
             {"capabilities", {{"tools", json::Value::object()}}},
             {"serverInfo", {{"name", "quorvel"}, {"title", "Quorvel"}, {"version", environment_.version}}},
             {"instructions", enabled ? instructions() : switchedOff()}});
    }
    if (*method == "ping")
        return MCPEnvelope::result(id, json::Value::object());
    // While switched off the list is empty rather than an error.
    if (*method == "tools/list")
        return MCPEnvelope::result(id, {{"tools", environment_.isEnabled() ? tools() : json::Value::array()}});
    if (*method == "tools/call") {
        // Checked again here, because a client may still hold a tool list from before the switch
        // was turned off.
        if (!environment_.isEnabled())
            return MCPEnvelope::result(id, MCPTools::failure(switchedOff()));
        // A missing name becomes "", which matches no tool and ends in call's last line.
        std::string name = json::string(params, "name").value_or("");
        const json::Value* arguments = json::member(params, "arguments");
        return MCPEnvelope::result(
            id, call(name, arguments && arguments->is_object() ? *arguments : json::Value::object()));
    }
    return MCPEnvelope::methodNotFound(id, *method);
}

std::optional<int> MCPServer::integerArgument(const json::Value* value)
{
    // An absent argument gives no value, which lets the callers fill in their default with
    // value_or.
    if (!value)
        return std::nullopt;
    // Unsigned comes first because is_number_integer is true for unsigned values too, and a huge
    // one read as int64 would turn negative. 3000000000 becomes INT_MAX.
    if (value->is_number_unsigned())
        return static_cast<int>(std::min<std::uint64_t>(value->get<std::uint64_t>(), INT_MAX));
    if (value->is_number_integer())
        return static_cast<int>(std::clamp<std::int64_t>(value->get<std::int64_t>(), INT_MIN, INT_MAX));
    if (std::optional<std::string_view> text = json::rawText(*value)) // a number beyond any double
        return text->starts_with('-') ? INT_MIN : INT_MAX;
    if (value->is_number_float()) {
        double number = value->get<double>();
        if (!std::isfinite(number))
            return std::nullopt;
        // The clamp has to come before the cast, as converting a double outside the range of int
        // is undefined. 2.9 gives 2, -2.9 gives -2 and 5e9 gives INT_MAX.
        return static_cast<int>(std::clamp(std::trunc(number), double(INT_MIN), double(INT_MAX)));
    }
    return std::nullopt;
}

json::Value MCPServer::call(const std::string& name, const json::Value& arguments)
{
    auto success = [](const MacAnswers::Answer& answer) {
        return MCPTools::success(answer.json, answer.text);
    };
    if (name == "get_status")
        return success(environment_.answers(false).status());
    if (name == "why_is_my_mac_slow")
        return success(environment_.answers(false).why());
    if (name == "list_apps") {
        // Only the exact string "memory" changes the order; "Memory", a number or no value at all
        // sorts by CPU without an error.
        const json::Value* sortArgument = json::member(arguments, "sort");
        bool byMemory =
            sortArgument && sortArgument->is_string() && sortArgument->get<std::string>() == "memory";
        int limit = integerArgument(json::member(arguments, "limit")).value_or(10);
        return success(environment_.answers(false).top(limit, byMemory ? MacAnswers::Sort::memory
                                                                       : MacAnswers::Sort::cpu));
    }
    if (name == "explain_process") {
        std::optional<std::string> process = json::string(arguments, "name");
        // The trimmed form is used only for the emptiness test; the lookup gets the name as it was
        // sent.
        if (!process || AnswerText::trimmedName(*process).empty())
            return MCPTools::failure(tr("Pass the process or app name."));
        return success(environment_.answers(false).process(*process));
    }
    // The one tool that asks for a reading with ports.
    if (name == "list_open_ports")
        return success(environment_.answers(true).ports(environment_.home));
    if (name == "get_history") {
        // Held in a local so the store outlives the call below, which gets only a raw pointer,
        // null when there is no history. The clock is read here, but the time zone is passed on as
        // a function.
        std::shared_ptr<const HistoryStore> store = environment_.history();
        int hours = integerArgument(json::member(arguments, "hours")).value_or(24);
        return success(MacAnswers::history(store.get(), hours, environment_.now(), environment_.timeZone));
    }
    if (name == "ask_to_quit_app")
        return askToQuit(arguments);
    return MCPTools::failure(trf("There's no tool called %@.", AnswerText::shown(name)));
}

json::Value MCPServer::askToQuit(const json::Value& arguments)
{
    std::optional<std::string> name = json::string(arguments, "name");
    if (!name)
        return MCPTools::failure(tr("Pass the app's name."));
    // The check's text has two uses: the reason when the app is refused, otherwise the app name
    // used for the dialog and the reply.
    MacAnswers::QuitCheck check = environment_.answers(false).quitCheck(*name);
    if (check.kind == MacAnswers::QuitCheck::Kind::refused)
        return MCPTools::failure(check.text);
    // False means nobody was asked, so the reply must not claim that a question is open.
    if (!environment_.askToQuit(check.text))
        return MCPTools::failure(tr("Quorvel isn't open, so it can't ask the user. Nothing was quit."));
    return MCPTools::note(trf("Quorvel is asking the user whether to quit %@. Nothing has been quit: it only "
                              "happens if they say yes there.",
                              AnswerText::shown(check.text)));
}

} // namespace quorvel
