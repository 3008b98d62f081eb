#include "QuorvelShared/Json.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

TEST(Json, TopLevelKindIsChecked)
{
    EXPECT_TRUE(json::parse(R"({"a":1})"));
    EXPECT_FALSE(json::parse("[1,2]"));
    EXPECT_FALSE(json::parse("42"));
    EXPECT_FALSE(json::parse("\"text\""));
    EXPECT_TRUE(json::parse("[1,2]", json::Kind::array));
    EXPECT_FALSE(json::parse("{", json::Kind::any));
    EXPECT_FALSE(json::parse("", json::Kind::any));
}

TEST(Json, IntegersMustBeIntegersThatFit)
{
    auto doc = *json::parse(R"({"small":200,"big":300,"neg":-1,"float":1.5,"text":"7","flag":true,"nul":null,
                               "huge":18446744073709551615})");
    EXPECT_EQ(json::integer<uint8_t>(doc, "small"), 200);
    EXPECT_FALSE(json::integer<uint8_t>(doc, "big"));
    EXPECT_FALSE(json::integer<uint32_t>(doc, "neg"));
    EXPECT_EQ(json::integer<int32_t>(doc, "neg"), -1);
    EXPECT_FALSE(json::integer<int64_t>(doc, "float"));
    EXPECT_FALSE(json::integer<int64_t>(doc, "text"));
    EXPECT_FALSE(json::integer<int64_t>(doc, "flag"));
    EXPECT_FALSE(json::integer<int64_t>(doc, "nul"));
    EXPECT_FALSE(json::integer<int64_t>(doc, "missing"));
    EXPECT_FALSE(json::integer<int64_t>(doc, "huge"));
    EXPECT_EQ(json::integer<uint64_t>(doc, "huge"), UINT64_MAX);
}

TEST(Json, BooleansAreRealAndMissingDiffersFromNull)
{
    auto doc = *json::parse(R"({"yes":true,"one":1,"word":"true","nothing":null})");
    EXPECT_EQ(json::boolean(doc, "yes"), true);
    EXPECT_FALSE(json::boolean(doc, "one"));
    EXPECT_FALSE(json::boolean(doc, "word"));
    EXPECT_TRUE(json::has(doc, "nothing"));
    EXPECT_TRUE(json::isNull(doc, "nothing"));
    EXPECT_FALSE(json::has(doc, "absent"));
    EXPECT_FALSE(json::isNull(doc, "absent"));
    EXPECT_EQ(json::number(doc, "one"), 1.0);
}

TEST(Json, NonFiniteNumbersAreRefusedAtEncoding)
{
    json::Value doc = {{"ok", 1.5}, {"list", {1.0, std::nan("")}}};
    EXPECT_FALSE(json::dump(doc));
    doc["list"] = {1.0, 2.0};
    EXPECT_EQ(json::dump(doc), R"({"list":[1.0,2.0],"ok":1.5})");
    EXPECT_FALSE(json::dump(json::Value(INFINITY)));
}

TEST(Json, InvalidUtf8IsReplaced)
{
    auto doc = json::parse("{\"name\":\"ab\xff\xfe"
                           "c\"}");
    ASSERT_TRUE(doc);
    EXPECT_EQ(json::string(*doc, "name"), "ab\xEF\xBF\xBD\xEF\xBF\xBD"
                                          "c");
    json::Value out = {{"name", std::string("x\xC3")}};
    EXPECT_EQ(json::dump(out), "{\"name\":\"x\xEF\xBF\xBD\"}");
    EXPECT_EQ(json::validUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"); // surrogate
    EXPECT_EQ(json::validUtf8("h\xC3\xA9"), "h\xC3\xA9");
}

// A document nested 80,000 deep parsed fine, then overflowed the stack when it was copied, dumped or checked.
TEST(Json, NestingDeeperThanTheLimitIsRefused)
{
    auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += "1";
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    EXPECT_FALSE(json::parse(nested(80000, "[", "]"), json::Kind::array));
    EXPECT_FALSE(json::parse(nested(80000, "{\"a\":", "}")));
    EXPECT_FALSE(json::parse(nested(json::maximumDepth + 1, "[", "]"), json::Kind::array));
    auto deepest = json::parse(nested(json::maximumDepth, "[", "]"), json::Kind::array);
    ASSERT_TRUE(deepest);
    EXPECT_TRUE(json::dump(*deepest));
    // Brackets inside strings are text, not nesting.
    EXPECT_TRUE(json::parse("{\"a\":\"" + std::string(100000, '[') + "\\\"]\"}"));

    // A deep value built in memory is still checked without recursion.
    json::Value deep = 1.0;
    for (int i = 0; i < 80000; ++i) {
        json::Value wrapper = json::Value::array();
        wrapper.push_back(std::move(deep));
        deep = std::move(wrapper);
    }
    EXPECT_TRUE(json::isFinite(deep));
}
