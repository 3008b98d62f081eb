/*
 * Feeds hand-written /proc texts to the stat, status and io parsers and checks the fields they
 * fill. Each parser takes a text with its length and returns false when something it requires is
 * missing, so callers must check the result before using the fields.
 */
#include "CSysInfo/ProcFiles.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace quorvel::csysinfo;

namespace {

// The values to expect from this line are 250 + 125 = 375 CPU ticks, parent 17, 9 threads and
// start tick 777000.
std::string statLine(const std::string& comm)
{
    // Fields after the name: 3 state, 4 ppid ... 14 utime, 15 stime ... 20 threads, 21, 22 starttime, 23, 24.
    return "4242 (" + comm + ") S 17 4242 4242 0 -1 4194304 1 0 0 0 250 125 0 0 20 0 9 0 777000 1000 50\n";
}

} // namespace

TEST(ProcStatParsing, NameMayHoldSpacesAndClosingParentheses)
{
    // Only the last closing parenthesis ends the name; stopping at the first would cut "a) b" to
    // "a" and shift every later field. An empty name is valid.
    const char* names[] = {"bash", "Web Content", "a) b", "x (y) z)", ")", "((", ""};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string line = statLine(name);
        StatFields fields;
        ASSERT_TRUE(parseStat(line.data(), line.size(), &fields));
        EXPECT_STREQ(fields.name, name);
        EXPECT_EQ(fields.ppid, 17);
        EXPECT_EQ(fields.cpuTicks, 375u);
        EXPECT_EQ(fields.threads, 9);
        EXPECT_EQ(fields.startTicks, 777000u);
    }
}

TEST(ProcStatParsing, RefusesTextWithoutNameOrEndingEarly)
{
    // In turn: no text, no parentheses, an end before the start time, and a parent pid that is not
    // a number.
    const char* texts[] = {"", "4242 bash S 17", "4242 (bash) S 17 4242 4242 0 -1 4194304 1 0 0 0 250",
                           "4242 (bash) S x 4242"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        StatFields fields;
        EXPECT_FALSE(parseStat(text, strlen(text), &fields));
    }
}

TEST(ProcStatParsing, LongNameIsCutAndTerminated)
{
    std::string line = statLine(std::string(100, 'n'));
    StatFields fields;
    ASSERT_TRUE(parseStat(line.data(), line.size(), &fields));
    // 63 characters remain of 100, and strlen relies on the terminator after them.
    EXPECT_EQ(strlen(fields.name), 63u);
}

TEST(ProcStatusParsing, TakesEffectiveUidMemoryAndSwitches)
{
    // The second Uid column is the effective one, here 0 and not 1000. The footprint is 4 + 2 + 1
    // = 7 kB; the file-backed 99 kB stays out.
    std::string text =
        "Name:\tx\nUid:\t1000\t0\t0\t0\nVmHWM:\t    10 kB\nRssAnon:\t 4 kB\nRssFile:\t 99 kB\n"
        "RssShmem:\t 2 kB\nVmSwap:\t 1 kB\nvoluntary_ctxt_switches:\t5\nnonvoluntary_ctxt_switches:\t6\n";
    StatusFields fields;
    ASSERT_TRUE(parseStatus(text.data(), text.size(), &fields));
    EXPECT_EQ(fields.effectiveUid, 0u);
    EXPECT_EQ(fields.footprint, 7u * 1024);
    EXPECT_EQ(fields.peakFootprint, 10u * 1024);
    EXPECT_EQ(fields.contextSwitches, 11u);

    // A kernel thread has no memory lines; a text without Uid is not a status file.
    std::string kernelThread = "Name:\tkthreadd\nUid:\t0\t0\t0\t0\nvoluntary_ctxt_switches:\t3\n";
    // Reuses the filled fields, so the zero below also proves that the earlier 7 kB does not
    // linger.
    ASSERT_TRUE(parseStatus(kernelThread.data(), kernelThread.size(), &fields));
    EXPECT_EQ(fields.footprint, 0u);
    EXPECT_FALSE(parseStatus("Name:\tx\n", 8, &fields));
}

TEST(ProcIoParsing, TakesStorageBytesNotCharacterCounts)
{
    // The cancelled bytes are not subtracted, and their key ends in "write_bytes", so keys must
    // match from the line's start.
    std::string text = "rchar: 5\nwchar: 6\nread_bytes: 4096\nwrite_bytes: 8192\ncancelled_write_bytes: 1\n";
    IoFields fields;
    ASSERT_TRUE(parseIo(text.data(), text.size(), &fields));
    EXPECT_EQ(fields.readBytes, 4096u);
    EXPECT_EQ(fields.writeBytes, 8192u);
    EXPECT_FALSE(parseIo("", 0, &fields));
}
