/*
 * Tells what a Claude Code process is doing from its files. The pid leads to a session record,
 * whose "busy" status settles the matter at once; otherwise the record's folder and session id
 * give the transcript's path, and the end of that file is searched backwards for the newest line
 * that decides. Absent means that the files gave no answer, which differs from idle.
 */
#include "QuorvelCore/Agents/ClaudeFiles.hpp"

#include "QuorvelCore/Agents/AgentFile.hpp"
#include "QuorvelCore/Agents/InternetDateTime.hpp"
#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/Json.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace quorvel {

namespace {

// A session record is a few hundred bytes; anything far larger is not one.
constexpr std::size_t recordLimit = 1 << 20;

} // namespace

std::string ClaudeFiles::encode(std::string_view folder)
{
    std::string encoded;
    encoded.reserve(folder.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(folder.data());
    int32_t length = static_cast<int32_t>(folder.size());
    int32_t at = 0;
    while (at < length) {
        UChar32 c = 0;
        // Steps over a whole code point, not a byte, so "/home/é1" becomes "-home--1" with one
        // dash for the two-byte letter. Malformed bytes give a negative value and also end up as a
        // dash.
        U8_NEXT(bytes, at, length, c);
        bool asciiAlphanumeric = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        encoded += asciiAlphanumeric ? static_cast<char>(c) : '-';
    }
    return encoded;
}

bool ClaudeFiles::isUsableSessionID(std::string_view id)
{
    // The id becomes part of a path in transcript(). Refusing "/" and "." keeps an id like "../x"
    // from leading to another folder.
    if (id.empty())
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(id.data());
    int32_t length = static_cast<int32_t>(id.size());
    int32_t at = 0;
    while (at < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0)
            return false; // not UTF-8: no file name of ours is made from it
        bool letter = u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
        bool number = u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
        if (!letter && !number && c != '-')
            return false;
    }
    return true;
}

std::optional<ClaudeFiles::Record> ClaudeFiles::record(std::int32_t pid) const
{
    auto text = sysfile::readWhole(root + "/sessions/" + std::to_string(pid) + ".json", recordLimit);
    if (!text)
        return std::nullopt;
    auto document = json::parse(*text, json::Kind::object);
    if (!document)
        return std::nullopt;
    auto sessionID = json::string(*document, "sessionId");
    auto folder = json::string(*document, "cwd");
    // A record without an id or a folder cannot lead to a transcript, so it counts as no record. A
    // missing status is passed on as absent.
    if (!sessionID || !folder || !isUsableSessionID(*sessionID))
        return std::nullopt;
    return Record{*sessionID, *folder, json::string(*document, "status")};
}

std::string ClaudeFiles::transcript(const Record& record) const
{
    return root + "/projects/" + encode(record.folder) + "/" + record.sessionID + ".jsonl";
}

std::optional<AgentState> ClaudeFiles::state(std::int32_t pid) const
{
    auto found = record(pid);
    if (!found)
        return std::nullopt;
    if (found->status && *found->status == "busy")
        return AgentState::working();
    return state(tail(transcript(*found), transcriptTailBytes));
}

std::string ClaudeFiles::tail(const std::string& path, std::size_t bytes)
{
    return readFileTail(path, bytes);
}

std::optional<AgentState> ClaudeFiles::state(std::string_view transcriptTail)
{
    std::string_view rest = transcriptTail;
    while (!rest.empty()) {
        // Takes the lines from the last to the first. The tail may begin in the middle of a line;
        // that piece does not parse as an object and is skipped.
        size_t newline = rest.rfind('\n');
        std::string_view line = newline == std::string_view::npos ? rest : rest.substr(newline + 1);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(0, newline);
        if (line.empty())
            continue;
        auto object = json::parse(line, json::Kind::object);
        if (!object)
            continue;
        auto type = json::string(*object, "type");
        if (!type || (*type != "assistant" && *type != "user"))
            continue;
        if (json::boolean(*object, "isSidechain").value_or(false))
            continue;
        // A newest line from the user means the agent has input it has not answered yet.
        if (*type == "user")
            return AgentState::working();

        const json::Value* message = json::member(*object, "message");
        if (message && message->is_object()) {
            const json::Value* content = json::member(*message, "content");
            if (content && content->is_array()) {
                // Looked at before the stop reason: a message that calls a tool counts as work,
                // whatever reason it ends with.
                for (const json::Value& item : *content)
                    if (item.is_object() && json::string(item, "type") == "tool_use")
                        return AgentState::working();
            }
            // The turn is over, so the user is next. A missing or unreadable time stamp only
            // leaves the waiting time absent; the state is still reported.
            if (json::string(*message, "stop_reason") == "end_turn") {
                std::optional<double> since;
                if (auto stamp = json::string(*object, "timestamp"))
                    since = parseInternetDateTime(*stamp);
                return AgentState::waitingForYou(since);
            }
        }
        // An assistant line with neither a tool call nor an ended turn is taken as a reply still
        // under way.
        return AgentState::working();
    }
    return std::nullopt;
}

} // namespace quorvel
