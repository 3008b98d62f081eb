/*
 * Checks the text formats used between the app and its helper, from single messages up to the byte
 * stream. A request names its operation by selector and passes arguments by position, a reply
 * returns values by position, and a frame puts a length before its payload so that a reader can
 * cut the stream apart. Batches of process statistics and the code signing requirement are checked
 * as text too. Most tests pair a round trip with input that must be refused.
 */
#include "QuorvelShared/HelperFrame.hpp"
#include "QuorvelShared/HelperProtocol.hpp"
#include "QuorvelShared/HelperSecurity.hpp"
#include "QuorvelShared/ProcessStatsWire.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvel;

TEST(HelperProtocol, VersionsAndSelectorsInInterfaceOrder)
{
    EXPECT_EQ(helperProtocolVersion, 2);
    EXPECT_EQ(helperVersion, "1.1");
    // These strings are what a request carries in "op", so both sides must agree on them to the
    // letter. Text that matches none of them gives no operation.
    EXPECT_EQ(wireSelector(HelperOperation::hello), "helloWithAppProtocolVersion:reply:");
    EXPECT_EQ(wireSelector(HelperOperation::allProcessStats), "allProcessStatsWithReply:");
    EXPECT_EQ(wireSelector(HelperOperation::fanStatus), "fanStatusWithReply:");
    EXPECT_EQ(wireSelector(HelperOperation::holdFans), "holdFansWithShare:leaseSeconds:reply:");
    EXPECT_EQ(wireSelector(HelperOperation::releaseFans), "releaseFansWithReply:");
    EXPECT_FALSE(operationFromSelector("quit"));
}

TEST(HelperProtocol, RequestsRoundTripAndNonFiniteNumbersArriveAsNaN)
{
    auto hello = HelperRequest::decode(HelperRequest::hello(7, 2).encode());
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->id, 7u);
    EXPECT_EQ(hello->operation, HelperOperation::hello);
    EXPECT_EQ(hello->appProtocolVersion, 2);

    auto hold = HelperRequest::decode(HelperRequest::holdFans(8, std::nan(""), 12.5).encode());
    ASSERT_TRUE(hold);
    // A NaN share does not make the request fail; it arrives as NaN, to be dealt with by whoever
    // handles it. isnan is needed because NaN is not equal even to itself.
    EXPECT_TRUE(std::isnan(hold->share));
    EXPECT_EQ(hold->leaseSeconds, 12.5);

    auto release = HelperRequest::decode(HelperRequest::simple(9, HelperOperation::releaseFans).encode());
    ASSERT_TRUE(release);
    EXPECT_EQ(release->operation, HelperOperation::releaseFans);
}

TEST(HelperProtocol, MalformedRequestsAreRefused)
{
    // Apart from broken JSON, these cover a negative id, missing arguments, too many or too few,
    // text where a number belongs, a fractional version and an unknown operation.
    const char* bad[] = {
        "[]",
        R"({"id":-1,"op":"fanStatusWithReply:","args":[]})",
        R"({"id":1,"op":"fanStatusWithReply:"})",
        R"({"id":1,"op":"fanStatusWithReply:","args":[1]})",
        R"({"id":1,"op":"helloWithAppProtocolVersion:reply:","args":["2"]})",
        R"({"id":1,"op":"helloWithAppProtocolVersion:reply:","args":[2.5]})",
        R"({"id":1,"op":"holdFansWithShare:leaseSeconds:reply:","args":[0.5]})",
        R"({"id":1,"op":"holdFansWithShare:leaseSeconds:reply:","args":[0.5,"10"]})",
        R"({"id":1,"op":"rm -rf","args":[]})",
        "not json",
    };
    for (const char* text : bad)
        EXPECT_FALSE(HelperRequest::decode(text)) << text;
}

TEST(HelperProtocol, RepliesCarryPositionalValues)
{
    HelperReply reply{3, json::Value::array({"1.1", 2})};
    auto decoded = HelperReply::decode(*reply.encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->id, 3u);
    EXPECT_EQ(decoded->text(0), "1.1");
    EXPECT_EQ(json::asInteger<std::int64_t>(decoded->values[1]), 2);
    // Asking for text where the value is a number, or past the end of the list, gives an empty
    // result instead of an error.
    EXPECT_FALSE(decoded->text(1));
    EXPECT_FALSE(decoded->text(5));
    EXPECT_FALSE(HelperReply::decode(R"({"id":3,"reply":{}})"));
}

TEST(HelperFrame, SplitsFramesArrivingInPiecesAndRefusesOversizedOnes)
{
    std::string stream = encodeFrame("{\"a\":1}") + encodeFrame("") + encodeFrame("[2]");
    FrameReader reader(1024);
    std::vector<std::string> frames;
    // Feeding single bytes tries each possible split, inside the length as well as the payload.
    // The inner loop takes out whatever is complete; an empty payload is still a frame, distinct
    // from having no frame yet.
    for (char byte : stream) {
        reader.append(&byte, 1);
        while (auto frame = reader.next())
            frames.push_back(*frame);
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"{\"a\":1}", "", "[2]"}));
    EXPECT_EQ(reader.buffered(), 0u);

    FrameReader small(4);
    std::string big = encodeFrame("12345");
    small.append(big.data(), 4); // the length alone is enough to refuse it
    EXPECT_FALSE(small.next());
    // next() also gives nothing while it waits for more bytes, so failed() is what tells a refusal
    // from a wait. Here the limit is 4 and the announced length is 5.
    EXPECT_TRUE(small.failed());
    // The length is four bytes with the highest first. The explicit count of 4 is needed because a
    // plain C string would end at the first zero byte.
    EXPECT_EQ(encodeFrame("abc").substr(0, 4), std::string("\0\0\0\3", 4));
}

TEST(ProcessStatsWire, BatchEdgeCases)
{
    EXPECT_EQ(ProcessStatsWire::encodeBatch({}), "[]");
    EXPECT_EQ(ProcessStatsWire::decodeBatch("[]")->size(), 0u);
    // The object is left open so that each case can add its own ending. A thread count of -1 is
    // accepted, but a missing count or a negative start time refuses the batch.
    const char* full = R"({"pid":1,"startUsec":5,"cpuTicks":1,"footprint":1,"energyNJ":0,"diskRead":0,"diskWrite":0)";
    EXPECT_TRUE(ProcessStatsWire::decodeBatch(std::string("[") + full + R"(,"threads":-1}])"));
    EXPECT_FALSE(ProcessStatsWire::decodeBatch(std::string("[") + full + "}]"));
    EXPECT_FALSE(ProcessStatsWire::decodeBatch(
        R"([{"pid":1,"startUsec":-5,"cpuTicks":1,"footprint":1,"energyNJ":0,"diskRead":0,"diskWrite":0,"threads":1}])"));
}

TEST(HelperSecurity, RequirementNamesTheTeamOnceAndJoinsIdentifiers)
{
    // The parentheses keep the team condition tied to each identifier. In the requirement language
    // "and" binds tighter than "or", so without them the second identifier would match under any
    // team.
    EXPECT_EQ(HelperSecurity::requirement({"app.vennicot.Quorvel", "app.vennicot.cli"}, "T3AM"),
              "anchor apple generic and certificate leaf[subject.OU] = \"T3AM\" and (identifier "
              "\"app.vennicot.Quorvel\" or identifier \"app.vennicot.cli\")");
    EXPECT_EQ(HelperSecurity::requirement({"app.vennicot.helper"}, "T3AM"),
              "anchor apple generic and certificate leaf[subject.OU] = \"T3AM\" and (identifier "
              "\"app.vennicot.helper\")");
}
