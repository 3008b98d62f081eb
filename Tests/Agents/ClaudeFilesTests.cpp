// Claude Code's session records and transcripts.

#include "QuorvelCore/Agents/ClaudeFiles.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

// Each code point outside A-Z, a-z and 0-9 becomes one dash, whatever its length in bytes. The
// result cannot be turned back into a path: my_app and my-app end up with the same name.
TEST(ClaudeFiles, EncodesEveryCharacterButAsciiLettersAndDigits)
{
    EXPECT_EQ(ClaudeFiles::encode("/Users/me/my_app"), "-Users-me-my-app");
    // The slash and the dot each leave a dash of their own; runs are not merged.
    EXPECT_EQ(ClaudeFiles::encode("/Users/me/.config"), "-Users-me--config");
    EXPECT_EQ(ClaudeFiles::encode("/home/me/Caf\xC3\xA9"), "-home-me-Caf-");   // one code point
    EXPECT_EQ(ClaudeFiles::encode("/home/me/Cafe\xCC\x81"), "-home-me-Cafe-"); // e + combining accent
}

// The id becomes part of a path, so separators and dots must not get through. Bytes that are not
// UTF-8 and invisible marks such as the right-to-left override are refused as well.
TEST(ClaudeFiles, SessionIdsBecomeFileNamesOnlyWhenMadeOfLettersNumbersAndDashes)
{
    EXPECT_TRUE(ClaudeFiles::isUsableSessionID("0b5c1e2a-77f3-4c1d-9d1e-2f9a8c6b1e00"));
    // The literal is split because the a that follows would otherwise be read as a further digit
    // of the hex escape.
    EXPECT_TRUE(ClaudeFiles::isUsableSessionID("s\xC3\xA9"
                                               "ance-\xD9\xA3")); // letters and digits of any script
    for (const char* bad : {"", "..", "a/b", "a.b", "a_b", "a b", "\xFF\xFE",
                            "a\xE2\x80\xAE"
                            "b"})
        EXPECT_FALSE(ClaudeFiles::isUsableSessionID(bad)) << bad;
}

// An empty state means that no line decides. That differs from waitingForYou(std::nullopt), where
// the turn has ended but its time is not known.
struct TailCase {
    const char* name;
    std::string tail;
    std::optional<AgentState> state;
};

TEST(ClaudeFiles, TheNewestDecidingLineOfTheTranscriptGivesTheState)
{
    // 10:15:30.123 is 36930.123 s after midnight at 1740787200, which gives the 1740824130.123
    // expected below.
    const std::string endTurn =
        R"({"type":"assistant","timestamp":"2025-03-01T10:15:30.123Z","message":{"stop_reason":"end_turn"}})";
    const std::string toolUse =
        R"({"type":"assistant","message":{"content":[{"type":"text"},{"type":"tool_use"}],"stop_reason":"tool_use"}})";
    // Lines are judged from the newest back. Summaries, system lines, sidechain lines and
    // fragments that do not parse are stepped over, so in the sidechain case the tool use before
    // it decides. A last line without a newline still counts if it is complete JSON.
    const TailCase cases[] = {
        {"user line", "{\"type\":\"user\"}\n", AgentState::working()},
        {"end of turn", endTurn + "\n", AgentState::waitingForYou(1740824130.123)},
        {"end of turn without a time", R"({"type":"assistant","message":{"stop_reason":"end_turn"}})",
         AgentState::waitingForYou(std::nullopt)},
        {"tool use", toolUse + "\n", AgentState::working()},
        {"null stop reason", R"({"type":"assistant","message":{"stop_reason":null}})", AgentState::working()},
        {"sidechain passed over",
         toolUse + "\n" + R"({"type":"assistant","isSidechain":true,"message":{"stop_reason":"end_turn"}})" +
             "\n",
         AgentState::working()},
        {"only summaries", "{\"type\":\"summary\"}\n{\"type\":\"system\"}\n", std::nullopt},
        {"cut first line and half-written last", "pe\":\"user\"}\n" + endTurn + "\n{\"type\":\"us",
         AgentState::waitingForYou(1740824130.123)},
        {"nothing", "", std::nullopt},
    };
    for (const TailCase& c : cases) {
        auto state = ClaudeFiles::state(std::string_view(c.tail));
        EXPECT_EQ(state, c.state) << c.name;
    }
}

TEST(ClaudeFiles, StateFromTheRecordAndItsTranscript)
{
    TemporaryFolder home;
    ClaudeFiles files(home.path());
    // The transcript is found through the record: the encoded cwd names the folder and the session
    // id the file.
    const std::string project = ".claude/projects/" + ClaudeFiles::encode("/work/site");
    auto record = [&](int pid, const std::string& json) {
        home.write(".claude/sessions/" + std::to_string(pid) + ".json", json);
    };

    EXPECT_EQ(files.state(41), std::nullopt) << "no record";

    record(42, R"({"sessionId":"abc-1","cwd":"/work/site","status":"idle"})");
    // The line has no time stamp, hence a wait without a start time.
    home.write(project + "/abc-1.jsonl", R"({"type":"assistant","message":{"stop_reason":"end_turn"}})"
                                         "\n");
    EXPECT_EQ(files.state(42), AgentState::waitingForYou(std::nullopt)) << "the transcript decides";

    // Same session and transcript as record 42, so only the status can make the difference.
    record(43, R"({"sessionId":"abc-1","cwd":"/work/site","status":"busy"})");
    EXPECT_EQ(files.state(43), AgentState::working()) << "busy wins over the transcript";

    // Joined to the project folder, this id would lead out of it, so the whole record is refused.
    record(44, R"({"sessionId":"../abc-1","cwd":"/work/site"})");
    EXPECT_EQ(files.record(44), std::nullopt);
    record(45, R"({"sessionId":"abc-1"})");
    EXPECT_EQ(files.record(45), std::nullopt) << "no cwd";
    // Valid JSON, but an array where an object is needed.
    record(46, R"(["abc-1"])");
    EXPECT_EQ(files.record(46), std::nullopt);

    // A FIFO in place of the record must not hang the reader.
    ASSERT_EQ(mkfifo(home.path(".claude/sessions/47.json").c_str(), 0600), 0);
    // An ordinary open for reading would wait here for a writer that never comes.
    EXPECT_EQ(files.record(47), std::nullopt);
}

TEST(ClaudeFiles, ReadsOnlyTheTranscriptsEnd)
{
    TemporaryFolder home;
    // The padding alone fills the limit, so the start of the user line cannot be in the tail.
    std::string big(ClaudeFiles::transcriptTailBytes, 'x');
    std::string path =
        home.write("t.jsonl", "{\"type\":\"user\",\"pad\":\"" + big + "\"}\n" +
                                  R"({"type":"assistant","message":{"stop_reason":"end_turn"}})"
                                  "\n");
    std::string tail = ClaudeFiles::tail(path, ClaudeFiles::transcriptTailBytes);
    // The tail begins in the middle of the padding. That cut line does not parse and is passed
    // over, leaving the end of turn to decide.
    EXPECT_EQ(tail.size(), ClaudeFiles::transcriptTailBytes);
    EXPECT_EQ(ClaudeFiles::state(std::string_view(tail)), AgentState::waitingForYou(std::nullopt));
    // A file that cannot be found gives an empty tail rather than an error.
    EXPECT_EQ(ClaudeFiles::tail(home.path("missing"), 10), "");
}

} // namespace
} // namespace quorvel
