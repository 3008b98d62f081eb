// Today's tokens from the agents' logs, read incrementally over a home folder made at run time.

#include "QuorvelCore/Agents/AgentTokenReader.hpp"
#include "QuorvelCore/Agents/AgentWatcher.hpp"
#include "QuorvelCore/Clock/ZonedCalendar.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

// 2025-03-01 in UTC: midnight and noon.
const double midnight = 1740787200;
// This is 1740830400, the instant most lines carry. Tests read a few seconds or minutes later, so
// those lines lie in the past and within the same day.
const double noon = midnight + 12 * 3600;
// Default constructed, it puts noon in hour 12 and midnight in hour 0, so the byHour keys can be
// read straight off the UTC stamps.
const FixedOffsetCalendar utc;

// gmtime_r ignores the machine's time zone, so the trailing Z holds wherever the tests run.
// Fractions of a second are cut off.
std::string stamp(double seconds)
{
    time_t whole = static_cast<time_t>(seconds);
    tm parts{};
    gmtime_r(&whole, &parts);
    char text[40];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// The defaults are worth 2130 tokens: 100 input, 2000 cache creation and 30 output. The 50000
// cache reads are left out of that sum, and are large enough to show at once if they were ever
// counted. Messages are told apart by id, so a line meant to add to the sum needs its own.
std::string claudeLine(double at, const std::string& id, int input = 100, int cacheCreation = 2000,
                       int cacheRead = 50000, int output = 30)
{
    return R"({"type":"assistant","timestamp":")" + stamp(at) + R"(","message":{"id":")" + id +
           R"(","usage":{"input_tokens":)" + std::to_string(input) + R"(,"cache_creation_input_tokens":)" +
           std::to_string(cacheCreation) + R"(,"cache_read_input_tokens":)" + std::to_string(cacheRead) +
           R"(,"output_tokens":)" + std::to_string(output) + "}}}\n";
}

// The figures are running totals of a session, not the cost of one call. What counts is input less
// cached input plus output, so 1000, 400, 50 stands for 650, and a day's use is the growth between
// such totals.
std::string codexTokens(double at, long long input, long long cached, long long output)
{
    return R"({"type":"event_msg","timestamp":")" + stamp(at) +
           R"(","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)" +
           std::to_string(input) + R"(,"cached_input_tokens":)" + std::to_string(cached) +
           R"(,"output_tokens":)" + std::to_string(output) + "}}}}\n";
}

// The folder goes into the JSON unescaped, so it must hold no quote or backslash. Token lines
// after this one in the same file are booked under the folder exactly as written, not in the
// dashed form of the Claude Code projects.
std::string codexMeta(const std::string& folder)
{
    return R"({"type":"session_meta","payload":{"cwd":")" + folder + "\"}}\n";
}

// With no time given the timestamp field is left out altogether rather than written empty or null.
std::string codexTask(const char* event, std::optional<double> at)
{
    // The comma belongs to the optional piece, so the line stays valid JSON with and without it.
    std::string time = at ? R"("timestamp":")" + stamp(*at) + "\"," : "";
    return R"({"type":"event_msg",)" + time + R"("payload":{"type":")" + event + "\"}}\n";
}

// Every file written for a test is dated at `noon` so it counts as changed today.
class AgentLogs : public ::testing::Test {
protected:
    // Dating comes after writing because the write itself sets the modification time to the
    // machine's real clock, which has nothing to do with the test's day.
    std::string write(const std::string& relative, const std::string& text)
    {
        std::string path = home.write(relative, text);
        touch(path);
        return path;
    }
    void append(const std::string& relative, const std::string& text)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file. Were it still open at the touch below, a later flush would move the
        // modification time again.
        std::ofstream(home.path(relative), std::ios::app | std::ios::binary) << text;
        touch(home.path(relative));
    }
    // After an append the modification time is again exactly noon, so a reader that looked only
    // for a newer time would miss the added lines.
    static void touch(const std::string& path)
    {
        // The first entry is the access time, the second the modification time.
        timespec times[2] = {{static_cast<time_t>(noon), 0}, {static_cast<time_t>(noon), 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }

    // Must stay above the reader: members are built in order of declaration, and the reader's
    // initializer asks this folder for its path.
    TemporaryFolder home;
    // One reader serves all the reads of a test, so what it remembers between reads is under test
    // too: file positions, message ids seen and running totals. Each test gets a new fixture and
    // so a new reader.
    AgentTokenReader reader{home.path()};
};

TEST_F(AgentLogs, CountsClaudeCodeMessagesOnceFromMidnight)
{
    // Only two of these lines add anything: m1 once with 2130 and m2 with 1, as midnight itself
    // belongs to the new day and the second before it does not. The last two lines show that
    // neither a usage object in a user line nor the quoted word in an assistant line is enough.
    write(".claude/projects/-w-site/a.jsonl", claudeLine(noon, "m1") + claudeLine(noon, "m1") +
                                                  claudeLine(midnight - 1, "m0") +
                                                  claudeLine(midnight, "m2", 1, 0, 0, 0) +
                                                  R"({"type":"user","message":{"usage":{"input_tokens":5}}})"
                                                  "\n" +
                                                  R"({"type":"assistant","note":"\"usage\""})"
                                                  "\n");
    // Whichever of the two files is read first, m1 counts once, so ids are compared across files
    // and not just within one.
    write(".claude/projects/-w-site/sub/agents/x.jsonl",
          claudeLine(noon, "m1")); // same message in another file
    write(".claude/projects/-w-site/a/b/c/deep.jsonl", claudeLine(noon, "m9")); // five levels down: not read
    auto tokens = reader.read(noon + 60, utc);
    EXPECT_EQ(tokens.byProject[AgentKind::claudeCode]["-w-site"], 2131);
    EXPECT_EQ(tokens.byHour[AgentKind::claudeCode][12], 2130);
    EXPECT_EQ(tokens.byHour[AgentKind::claudeCode][0], 1);
    EXPECT_EQ(tokens.lastActivity[AgentKind::claudeCode]["-w-site"], noon);
}

TEST_F(AgentLogs, CodexCountsWhatEachSessionUsedSinceItsLastTotal)
{
    // Input less cached plus output gives 650, 900, 800 and 5 in turn. Only the step from 650 to
    // 900 falls today and rises, hence 250; a total lower than the one before adds nothing and
    // takes nothing away.
    write(".codex/sessions/2025/03/01/r1.jsonl",
          codexTokens(midnight - 60, 1000, 400, 50) + // yesterday: sets the running total only
              codexMeta("/w/site") + codexTokens(noon, 1200, 400, 100) +
              codexTokens(noon + 1, 1100, 400, 100) +
              codexTokens(noon + 2, 100, 900, 5)); // cached above input: nothing negative
    auto tokens = reader.read(noon + 60, utc);
    EXPECT_EQ(tokens.byProject[AgentKind::codex]["/w/site"], 250);
    EXPECT_EQ(tokens.total(), 250);

    // Another file is another session with its own running total. Its first total is dated today,
    // so all of it counts: 1000 - 400 + 50 = 650.
    write(".codex/sessions/2025/03/01/r2.jsonl", codexTokens(noon, 1000, 400, 50));
    tokens = reader.read(noon + 90, utc);
    EXPECT_EQ(tokens.byProject[AgentKind::codex][""], 650) << "before its session_meta, under the empty key";
}

TEST_F(AgentLogs, CodexStatesNewestPerFolderAcrossFiles)
{
    // Both events name the same folder; the later one, at 300 s, decides, and its time becomes the
    // start of the wait.
    write(".codex/sessions/a.jsonl",
          codexMeta("/w/site") + codexTask("task_started", noon) + codexTask("task_complete", noon + 300));
    write(".codex/sessions/b.jsonl", codexMeta("/w/other") + codexTask("task_started", std::nullopt));
    auto tokens = reader.read(noon + 400, utc);
    EXPECT_EQ(tokens.codexStates.at("/w/site"), AgentState::waitingForYou(noon + 300));
    EXPECT_EQ(tokens.codexStates.count("/w/other"), 0u) << "a task event without a time stamp is left out";

    // At 420 s this event is later than the one at 300 s in a.jsonl, so it decides for the folder
    // although it comes from a different file.
    write(".codex/sessions/c.jsonl", codexMeta("/w/site") + codexTask("task_started", noon + 420));
    tokens = reader.read(noon + 500, utc);
    EXPECT_EQ(tokens.codexStates.at("/w/site"), AgentState::working());
}

TEST_F(AgentLogs, ReadsOnlyWholeLinesAndStartsAgainAfterTruncation)
{
    const std::string log = ".claude/projects/-w/a.jsonl";
    std::string line = claudeLine(noon, "m1");
    // Forty characters end inside the line and before any newline.
    write(log, line.substr(0, 40));
    EXPECT_EQ(reader.read(noon + 1, utc).total(), 0) << "a line still being written is not parsed";
    // The reader must take up the line from its beginning, not from the 40 characters it has
    // already seen, or the rest would not parse.
    append(log, line.substr(40));
    EXPECT_EQ(reader.read(noon + 2, utc).total(), 2130);
    EXPECT_EQ(reader.read(noon + 3, utc).total(), 2130) << "nothing new, nothing counted twice";

    // With smaller numbers the new text is ten characters shorter than the old, so the file ends
    // before the position already reached and is read from its start. The 2130 of m1 stay counted
    // although its line is gone: 2130 + 1 = 2131.
    write(log, claudeLine(noon, "m2", 1, 0, 0, 0)); // shorter: replaced
    EXPECT_EQ(reader.read(noon + 4, utc).total(), 2131);
}

TEST_F(AgentLogs, APlantedFifoOrOverlongLineNeitherHangsNorSwampsTheReader)
{
    // This file only brings the folder into being, since mkfifo does not create missing parents.
    // Its ending keeps it out of the logs.
    home.write(".claude/projects/-w/keep.txt", "");
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and here
    // nobody does, so a plain open would hang the test.
    ASSERT_EQ(mkfifo(home.path(".claude/projects/-w/pipe.jsonl").c_str(), 0600), 0);
    std::string huge(AgentTokenReader::lineLimit + 10, 'x');
    // The overlong line is dropped up to its newline, and reading goes on with the good line
    // behind it.
    write(".claude/projects/-w/big.jsonl", huge + "\n" + claudeLine(noon, "m1"));
    EXPECT_EQ(reader.read(noon + 1, utc).total(), 2130);
}

TEST_F(AgentLogs, NumbersBeyondRangeAreHeldNotWrapped)
{
    // Fractions are cut toward zero, and text and null give 0. Values outside the 64-bit range,
    // such as 1e30 or 2 to the power of 64 less 1, stop at the nearest limit; converting such a
    // double directly would be undefined behaviour in C++.
    json::Value values = json::Value::parse(R"([2.9, -2.9, 1e30, -1e30, "7", null, 18446744073709551615])");
    std::vector<std::int64_t> read;
    for (const auto& v : values)
        read.push_back(AgentTokenReader::integer(&v));
    EXPECT_EQ(read, (std::vector<std::int64_t>{2, -2, std::numeric_limits<std::int64_t>::max(),
                                               std::numeric_limits<std::int64_t>::min(), 0, 0,
                                               std::numeric_limits<std::int64_t>::max()}));
}

// Any program can write in the home folder, and logs get damaged: a line dated far ahead, before 2000, or
// with a figure no model call reaches is no reading. It is not counted, does not pin the plan limits against
// later real ones, and leaves the running Codex total to the real lines around it.
TEST_F(AgentLogs, ImplausibleDatesAndFiguresAreIgnored)
{
    // The time stamp is an ordinary one, so only the figures can rule this line out.
    const std::string absurd = R"({"type":"event_msg","timestamp":")" + stamp(noon) +
                               R"(","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":1e300,"cached_input_tokens":-1e300,"output_tokens":18446744073709551615}}}})"
                               "\n";
    const std::string farAhead = "9999-12-31T23:59:59Z";
    // Works only on a line that carries the stamp of noon: with nothing found, replace would throw
    // std::out_of_range.
    auto dated = [](std::string line, const std::string& at) {
        return line.replace(line.find(stamp(noon)), stamp(noon).size(), at);
    };
    // Each line has its own id, so none of them can drop out as a duplicate. Two have bad dates,
    // two bad figures, and the last is good.
    write(".claude/projects/-w/a.jsonl", dated(claudeLine(noon, "late"), farAhead) +
                                           dated(claudeLine(noon, "ahead"), stamp(noon + 2 * 86400)) +
                                           claudeLine(noon, "huge", 100, 2'000'000'000) +
                                           claudeLine(noon, "negative", -5000) + claudeLine(noon, "real"));
    write(".codex/sessions/a.jsonl", codexMeta("/w") + codexTokens(noon, 1000, 0, 0) + absurd +
                                         codexTokens(noon + 1, 1500, 0, 0) + codexTokens(noon + 2, 1700, 0, 0) +
                                         codexTask("task_complete", noon + 3 * 86400));
    // Time and percentage are passed as text so that the year 9999 and 1e308 reach the file
    // exactly as written.
    auto limits = [](const std::string& at, const std::string& percent) {
        return R"({"type":"event_msg","timestamp":")" + at +
               R"(","payload":{"type":"token_count","rate_limits":{"plan_type":"plus","primary":{"used_percent":)" +
               percent + "}}}}\n";
    };
    // The first two lines fall out by their dates. Of the other two the one at noon is newer, so
    // it gives the reading, with 1e308 held at 100.
    write(".codex/sessions/b.jsonl", limits(farAhead, "5") + limits("1970-01-01T00:00:01Z", "6") +
                                         limits(stamp(noon), "1e308") + limits(stamp(noon - 1), "-3"));

    AgentTokens tokens = reader.read(noon + 60, utc);
    EXPECT_EQ(tokens.total(AgentKind::claudeCode), 2130) << "only the real line";
    // The first total counts in full. The one after the absurd line only sets a new base, so the
    // 500 from 1000 to 1500 are not counted, while the 200 from 1500 to 1700 are.
    EXPECT_EQ(tokens.total(AgentKind::codex), 1000 + 200) << "the absurd total is skipped, the real ones after it still count";
    EXPECT_EQ(tokens.codexStates.count("/w"), 0u) << "a task dated days ahead sets no state";
    ASSERT_TRUE(tokens.codexLimits);
    EXPECT_EQ(tokens.codexLimits->asOf, noon) << "the far-future reading does not pin the limits";
    ASSERT_TRUE(tokens.codexLimits->primary);
    EXPECT_EQ(tokens.codexLimits->primary->usedPercent, 100.0);

    // Newer than the reading at noon, so it takes over, and its negative percentage is held at 0.
    write(".codex/sessions/c.jsonl", limits(stamp(noon + 30), "-3"));
    tokens = reader.read(noon + 90, utc);
    EXPECT_EQ(tokens.codexLimits->primary->usedPercent, 0.0);
}

// A 2 GB file (sparse: no disk used) with a real line at its end is passed over by its size, without being
// read through; what is added to it afterwards is read.
TEST_F(AgentLogs, AFileFarBeyondAnyLogIsSkippedBySize)
{
    const std::string path = write(".claude/projects/-w/huge.jsonl", "");
    {
        // The leading newline ends the run of zeros, so the message would be readable as a line of
        // its own if the reader ever got that far.
        const std::string line = "\n" + claudeLine(noon, "m1"); // a line of its own after 2 GB of zeros
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const off_t size = 2'000'000'000;
        // Extending a file this way leaves a hole that reads as zeros.
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ASSERT_EQ(::pwrite(fd, line.data(), line.size(), size), static_cast<ssize_t>(line.size()));
        ::close(fd);
        // The write above moved the modification time, so the file is dated again once it is
        // closed.
        touch(path);
    }
    EXPECT_EQ(reader.read(noon + 1, utc).total(), 0);
    // The total becomes 1 and not 2131: the skipped part, m1 included, stays skipped, and only
    // what follows the old end is read.
    append(".claude/projects/-w/huge.jsonl", claudeLine(noon, "m2", 1, 0, 0, 0));
    EXPECT_EQ(reader.read(noon + 2, utc).total(), 1);
}

TEST_F(AgentLogs, TheNewestPlanLimitsWinWhateverTheReadingOrder)
{
    auto limits = [](double at, const std::string& body) {
        return R"({"type":"event_msg","timestamp":")" + stamp(at) +
               R"(","payload":{"type":"token_count","rate_limits":)" + body + "}}\n";
    };
    // The newer reading stands first in the file, so taking the last line would give the old plan.
    // The window of 300.7 minutes is cut to 300.
    write(
        ".codex/sessions/a.jsonl",
        limits(
            noon,
            R"({"plan_type":"plus","primary":{"used_percent":42,"window_minutes":300.7,"resets_at":1740830400},"secondary":{"window_minutes":10080}})") +
            limits(noon - 3600, R"({"plan_type":"old"})"));
    auto tokens = reader.read(noon + 1, utc);
    ASSERT_TRUE(tokens.codexLimits);
    EXPECT_EQ(tokens.codexLimits->plan, "plus");
    ASSERT_TRUE(tokens.codexLimits->primary);
    EXPECT_EQ(tokens.codexLimits->primary->usedPercent, 42.0);
    EXPECT_EQ(tokens.codexLimits->primary->minutes, 300);
    EXPECT_EQ(tokens.codexLimits->primary->resetsAt, 1740830400);
    EXPECT_FALSE(tokens.codexLimits->secondary) << "no used_percent";

    // A newer reading replaces the older one whole: plan and primary window are not carried over
    // when it lacks them.
    write(".codex/sessions/b.jsonl", limits(noon + 10, "{}"));
    tokens = reader.read(noon + 20, utc);
    EXPECT_EQ(tokens.codexLimits, (CodexLimits{std::nullopt, std::nullopt, std::nullopt, noon + 10}));
}

TEST_F(AgentLogs, ANewDayStartsFromNothing)
{
    write(".claude/projects/-w/a.jsonl", claudeLine(noon, "m1"));
    // An empty rate_limits object still counts as a reading, so there are limits to forget when
    // the day changes.
    write(".codex/sessions/a.jsonl", R"({"type":"event_msg","timestamp":")" + stamp(noon) +
                                         R"(","payload":{"type":"token_count","rate_limits":{}}})"
                                         "\n");
    EXPECT_EQ(reader.read(noon, utc).total(), 2130);
    auto tomorrow = reader.read(noon + 86400, utc);
    EXPECT_EQ(tomorrow.total(), 0) << "yesterday's file is older than the new midnight";
    EXPECT_FALSE(tomorrow.codexLimits);
}

TEST_F(AgentLogs, HoursFollowTheLocalClockOnADaylightSavingDay)
{
    auto berlin = ZonedCalendar::named("Europe/Berlin");
    ASSERT_TRUE(berlin);
    // 2025-03-30: clocks jump from 02:00 to 03:00 local. Local midnight is 2025-03-29T23:00Z.
    const double localMidnight = 1743289200;
    // Dividing the time since midnight by 3600 would give hour 9, because the skipped hour never
    // passed. The clock on the wall shows 10.
    const double tenLocal = localMidnight + 9 * 3600; // ten o'clock: nine hours after midnight
    write(".claude/projects/-w/a.jsonl", claudeLine(localMidnight - 1, "old") + claudeLine(tenLocal, "m1"));
    // The helper above dated the file at noon on 1 March, four weeks before this midnight, and the
    // reader would pass it over as old.
    timespec times[2] = {{static_cast<time_t>(tenLocal), 0}, {static_cast<time_t>(tenLocal), 0}};
    utimensat(AT_FDCWD, home.path(".claude/projects/-w/a.jsonl").c_str(), times, 0);
    auto tokens = reader.read(tenLocal + 60, *berlin);
    EXPECT_EQ(tokens.total(), 2130);
    EXPECT_EQ(tokens.byHour[AgentKind::claudeCode].count(10), 1u);
}

TEST_F(AgentLogs, TheWatcherReadsTheLogsAtMostEvery30Seconds)
{
    FakeClock clock(1000, noon);
    // The watcher reads the home folder itself; the fixture's own reader takes no part in this
    // test.
    AgentWatcher watcher(AgentWatcher::Environment{home.path(), &clock, &utc, nullptr});
    write(".claude/projects/-w/a.jsonl", claudeLine(noon - 10, "m1"));
    EXPECT_EQ(watcher.refreshNow(Snapshot()).tokens.total(), 2130);
    append(".claude/projects/-w/a.jsonl", claudeLine(noon - 5, "m2"));
    // The refresh at 29.9 s returns the earlier figures and does not restart the wait, so another
    // 0.1 s is enough. At exactly 30 s the logs are read again.
    clock.advance(29.9);
    EXPECT_EQ(watcher.refreshNow(Snapshot()).tokens.total(), 2130);
    clock.advance(0.1);
    EXPECT_EQ(watcher.refreshNow(Snapshot()).tokens.total(), 4260);
    clock.setNow(noon); // set back: waits for 30 s past the last read
    append(".claude/projects/-w/a.jsonl", claudeLine(noon - 1, "m3"));
    EXPECT_EQ(watcher.refreshNow(Snapshot()).tokens.total(), 4260);
}

} // namespace
} // namespace quorvel
