// The helper's process-statistics record and its strict batch decoding.
#include "QuorvelShared/ProcessStatsWire.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The cpuTicks value is 2^64 - 1, which a double cannot hold exactly, so decoding through floating
// point would fail the exact comparison in the last test.
const char* goodObject = R"({"pid":42,"startUsec":1700000000123456,"cpuTicks":18446744073709551615,)"
                         R"("footprint":1048576,"energyNJ":0,"diskRead":1,"diskWrite":2,"threads":-1})";

TEST(ProcessStatsWire, ABatchRoundTripsAndAnEmptyOneIsAnEmptyArray)
{
    // The first record holds eight different values, so two fields swapped in only one direction
    // would break the equality.
    std::vector<ProcessStatsWire> batch = {
        {42, 1'700'000'000'123'456ull, 18'446'744'073'709'551'615ull, 1'048'576, 0, 1, 2, -1},
        {7, 1, 2, 3, 4, 5, 6, 7}};
    std::optional<std::string> text = ProcessStatsWire::encodeBatch(batch);
    ASSERT_TRUE(text);
    EXPECT_EQ(ProcessStatsWire::decodeBatch(*text), batch);
    EXPECT_EQ(ProcessStatsWire::encodeBatch({}), "[]");
    // An empty optional never equals a vector, so this also proves that an empty batch decodes
    // successfully.
    EXPECT_EQ(ProcessStatsWire::decodeBatch("[]"), std::vector<ProcessStatsWire>{});
}

TEST(ProcessStatsWire, OneBadRecordRejectsTheWholeBatch)
{
    std::string good = goodObject;
    // The valid record comes first, so a decoder that merely skipped bad records would return one
    // and fail the case.
    auto batchWith = [&](const std::string& bad) { return "[" + good + "," + bad + "]"; };
    // `from` must match the text of goodObject exactly: otherwise find gives npos and replace
    // throws std::out_of_range.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    // 2147483648 is one above the largest signed 32-bit integer. The last two cases bypass
    // batchWith to break the outer array itself.
    for (const Case& c :
         {Case{"missing threads", batchWith(replaced(R"(,"threads":-1)", ""))},
          Case{"negative start", batchWith(replaced("1700000000123456", "-5"))},
          Case{"fraction", batchWith(replaced(R"("diskRead":1)", R"("diskRead":1.5)"))},
          Case{"pid too large", batchWith(replaced(R"("pid":42)", R"("pid":2147483648)"))},
          Case{"threads as text", batchWith(replaced(R"("threads":-1)", R"("threads":"-1")"))},
          Case{"null counter", batchWith(replaced(R"("energyNJ":0)", R"("energyNJ":null)"))},
          Case{"not an object", batchWith("5")}, Case{"top level object", good}, Case{"not JSON", "[{"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ProcessStatsWire::decodeBatch(c.text));
    }
}

TEST(ProcessStatsWire, UnknownKeysAreIgnoredAndMinusOneThreadsDecodes)
{
    std::string text = std::string("[") + goodObject;
    // The text still ends with the object's closing brace, so size() - 1 puts the extra key just
    // inside it.
    text.insert(text.size() - 1, R"(,"extra":"x")");
    text += "]";
    auto batch = ProcessStatsWire::decodeBatch(text);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->at(0).threads, -1);
    EXPECT_EQ(batch->at(0).cpuTicks, 18'446'744'073'709'551'615ull);
}

} // namespace
} // namespace quorvel
