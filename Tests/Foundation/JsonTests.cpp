/*
 * Pins down the JSON layer: parse yields an optional document, typed getters yield nothing when
 * the value does not fit the type asked for, and dump yields nothing for numbers JSON cannot
 * express. Numbers too large for a double, and top-level members that the caller names, travel
 * from parse to dump as raw text, so they come out spelled as they went in. Bad UTF-8 is repaired
 * in values but refused in keys.
 */
#include "QuorvelShared/JsonRaw.hpp"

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
    // The range is checked against the requested type, not cut down to it: 300 forced into eight
    // bits would wrap to 44, and -1 would turn into the largest uint32_t.
    EXPECT_EQ(json::integer<uint8_t>(doc, "small"), 200);
    EXPECT_FALSE(json::integer<uint8_t>(doc, "big"));
    EXPECT_FALSE(json::integer<uint32_t>(doc, "neg"));
    EXPECT_EQ(json::integer<int32_t>(doc, "neg"), -1);
    EXPECT_FALSE(json::integer<int64_t>(doc, "float"));
    EXPECT_FALSE(json::integer<int64_t>(doc, "text"));
    EXPECT_FALSE(json::integer<int64_t>(doc, "flag"));
    EXPECT_FALSE(json::integer<int64_t>(doc, "nul"));
    EXPECT_FALSE(json::integer<int64_t>(doc, "missing"));
    // 18446744073709551615 is 2^64 - 1: above the int64_t maximum of 2^63 - 1, yet exactly the
    // uint64_t maximum, so the same text is refused or accepted by the type asked for.
    EXPECT_FALSE(json::integer<int64_t>(doc, "huge"));
    EXPECT_EQ(json::integer<uint64_t>(doc, "huge"), UINT64_MAX);
}

TEST(Json, BooleansAreRealAndMissingDiffersFromNull)
{
    auto doc = *json::parse(R"({"yes":true,"one":1,"word":"true","nothing":null})");
    EXPECT_EQ(json::boolean(doc, "yes"), true);
    EXPECT_FALSE(json::boolean(doc, "one"));
    EXPECT_FALSE(json::boolean(doc, "word"));
    // A caller needs both questions: has is about the key, isNull about a value that is present,
    // so an absent key answers false to each.
    EXPECT_TRUE(json::has(doc, "nothing"));
    EXPECT_TRUE(json::isNull(doc, "nothing"));
    EXPECT_FALSE(json::has(doc, "absent"));
    EXPECT_FALSE(json::isNull(doc, "absent"));
    EXPECT_EQ(json::number(doc, "one"), 1.0);
}

TEST(Json, NonFiniteNumbersAreRefusedAtEncoding)
{
    // The NaN sits inside a list, so the check has to look below the top level. One bad number
    // refuses the whole document.
    json::Value doc = {{"ok", 1.5}, {"list", {1.0, std::nan("")}}};
    EXPECT_FALSE(json::dump(doc));
    doc["list"] = {1.0, 2.0};
    // Members are written in key order, not in the order of insertion: "ok" was added first but
    // comes second.
    EXPECT_EQ(json::dump(doc), R"({"list":[1.0,2.0],"ok":1.5})");
    EXPECT_FALSE(json::dump(json::Value(INFINITY)));
}

TEST(Json, InvalidUtf8IsReplaced)
{
    // The literal is split because a hex escape swallows every hex digit after it, and "\xfec"
    // would be one escape that is out of range. Each stray byte gets a U+FFFD of its own (EF BF
    // BD), so two bad bytes give two marks.
    auto doc = json::parse("{\"name\":\"ab\xff\xfe"
                           "c\"}");
    ASSERT_TRUE(doc);
    EXPECT_EQ(json::string(*doc, "name"), "ab\xEF\xBF\xBD\xEF\xBF\xBD"
                                          "c");
    json::Value out = {{"name", std::string("x\xC3")}};
    EXPECT_EQ(json::dump(out), "{\"name\":\"x\xEF\xBF\xBD\"}");
    // ED A0 80 would spell U+D800, which UTF-8 does not allow; its three bytes are replaced one by
    // one.
    EXPECT_EQ(json::validUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"); // surrogate
    EXPECT_EQ(json::validUtf8("h\xC3\xA9"), "h\xC3\xA9");
}

// A document nested 80,000 deep parsed fine, then overflowed the stack when it was copied, dumped or checked.
TEST(Json, NestingDeeperThanTheLimitIsRefused)
{
    // Puts a 1 inside the given number of brackets: a depth of 2 with "[" and "]" gives [[1]].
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
    // The limit is inclusive: one level more is refused, while exactly maximumDepth levels both
    // parse and dump.
    EXPECT_FALSE(json::parse(nested(json::maximumDepth + 1, "[", "]"), json::Kind::array));
    auto deepest = json::parse(nested(json::maximumDepth, "[", "]"), json::Kind::array);
    ASSERT_TRUE(deepest);
    EXPECT_TRUE(json::dump(*deepest));
    // Brackets inside strings are text, not nesting.
    EXPECT_TRUE(json::parse("{\"a\":\"" + std::string(100000, '[') + "\\\"]\"}"));

    // A deep value built in memory is still checked without recursion.
    json::Value deep = 1.0;
    // Each round moves the value into its new wrapper. Copying instead would walk the nested value
    // again each time, recursing ever deeper.
    for (int i = 0; i < 80000; ++i) {
        json::Value wrapper = json::Value::array();
        wrapper.push_back(std::move(deep));
        deep = std::move(wrapper);
    }
    EXPECT_TRUE(json::isFinite(deep));
}

// nlohmann's reader ended a document at a NUL byte (so "{…}\0garbage" read as valid and the garbage vanished
// at the next write), took a byte-order mark, kept the last of two equal keys and repaired bad bytes in keys.
TEST(Json, OnlyStrictJsonParses)
{
    struct Case {
        std::string text;
        bool parses;
    };
    // The first two texts carry an embedded NUL, so their length is given: 7 characters, the NUL
    // and 7 more make 15. Without it the string would end at the NUL and the case would test
    // something else. Keys are not repaired, since two different bad keys could then become equal.
    const std::vector<Case> cases = {
        {std::string("{\"a\":1}\0garbage", 15), false},
        {std::string("{\"a\":\"x\0y\"}", 11), false},
        {"\xEF\xBB\xBF{\"a\":1}", false},
        {R"({"a":1,"a":2})", false},
        {R"({"a":{"b":1},"c":{"b":2}})", true}, // equal keys in different objects
        {"{\"k\xff\":1}", false},
        {R"({"\ud800":1})", false},
        {R"({"\ud83d\ude00":1})", true},
        {"{\"a\":\"x\xff\"}", true},     // a bad byte in a value is repaired
        {R"({"a":"\udc00x"})", true},      // and so is a lone surrogate
        {" {\"a\":[1,-2.5e3,{\"b\":null},true,false,\"\\u00e9\\n\"]}\r\n", true},
        {"{\"a\":1} {}", false},
        {R"({"a":01})", false},
        {R"({"a":1.})", false},
        {R"({"a":.5})", false},
        {R"({"a":+1})", false},
        {R"({"a":-})", false},
        {R"({"a":1,})", false},
        {R"({"a":[1,]})", false},
        {R"({'a':1})", false},
        {R"({"a":tru})", false},
        {R"({"a":NaN})", false},
        {R"({"a":"\x"})", false},
        {R"({"a":"\u12"})", false},
        {"{\"a\":\"tab\there\"}", false}, // control characters must be escaped inside strings
        {"{\"a\":1", false},
    };
    // Kind::any leaves the top-level kind out of the verdict, so a refusal here can only come from
    // the syntax or the text.
    for (const Case& c : cases)
        EXPECT_EQ(json::parse(c.text, json::Kind::any).has_value(), c.parses) << c.text;
    // Only the lone surrogate is replaced; the x after it survives.
    EXPECT_EQ(json::string(*json::parse(R"({"a":"\udc00x"})"), "a"), "\xEF\xBF\xBDx");
    EXPECT_EQ(json::string(*json::parse(R"({"a":"\ud83d\ude00\u0041"})"), "a"), "\U0001F600A");
}

// One number beyond the range of a double used to fail the whole document.
TEST(Json, NumbersBeyondADoubleAreRawValuesOfTheirOwn)
{
    const std::string text = R"({"big":1e999,"neg":-1e999,"deep":{"x":[1e400]},"tiny":1e-999,"wide":18446744073709551616,"n":2})";
    std::optional<json::Value> doc = json::parse(text);
    ASSERT_TRUE(doc);
    EXPECT_EQ(json::rawText((*doc)["big"]), "1e999");
    EXPECT_EQ(json::rawText((*doc)["neg"]), "-1e999");
    EXPECT_EQ(json::rawText((*doc)["deep"]["x"][0]), "1e400");
    // A raw number answers none of the typed getters, so a caller never receives an infinity in
    // its place.
    for (const char* key : {"big", "neg"}) {
        EXPECT_FALSE(json::number(*doc, key));
        EXPECT_FALSE(json::integer<std::int64_t>(*doc, key));
        EXPECT_FALSE(json::boolean(*doc, key));
        EXPECT_FALSE(json::string(*doc, key));
    }
    // Too small is not treated like too large: 1e-999 becomes 0.0. 2^64 no longer fits an integer
    // but is within a double's range, so it is an ordinary number and is written back in double
    // form.
    EXPECT_EQ(json::number(*doc, "tiny"), 0.0);
    EXPECT_EQ(json::number(*doc, "wide"), 18446744073709551616.0);
    EXPECT_EQ(json::integer<int>(*doc, "n"), 2);
    EXPECT_FALSE(json::rawText((*doc)["n"]));

    // Written back as it came, in nlohmann's layout.
    EXPECT_EQ(json::dump(*doc), R"({"big":1e999,"deep":{"x":[1e400]},"n":2,"neg":-1e999,"tiny":0.0,"wide":1.8446744073709552e+19})");
    json::Value plain = *doc;
    plain["big"] = 7;
    plain["neg"] = 8;
    plain["deep"]["x"][0] = 9;
    // Tests the indented layout by substitution: the raw numbers in the text are swapped for plain
    // ones, and the result must equal a dump of a document that held the plain ones from the
    // start.
    std::string pretty = json::dump(*doc, 2).value();
    // find takes the first match, and "1e999" also occurs inside "-1e999". It lands on the right
    // one because "big" is written before "neg".
    for (auto [from, to] : {std::pair{"1e999", "7"}, std::pair{"-1e999", "8"}, std::pair{"1e400", "9"}})
        pretty.replace(pretty.find(from), std::string(from).size(), to);
    EXPECT_EQ(pretty, json::dump(plain, 2));
}

TEST(Json, KeptMembersKeepTheirExactText)
{
    const std::vector<std::string> ids = {"18446744073709551616", "-9223372036854775809",
                                          "123456789012345678901234567890", R"("\ud800")", "1E5", "-0",
                                          R"("caf\u00e9")", "7"};
    for (const std::string& id : ids) {
        // The last argument names the members to keep as source text. The id inside params has the
        // same name but stays an ordinary number.
        auto doc = json::parse(R"({"id":)" + id + R"(,"params":{"id":1E5}})", json::Kind::any, {"id"});
        ASSERT_TRUE(doc) << id;
        // For a string the raw text includes its quotes, which is why it can be written back
        // without any encoding.
        EXPECT_EQ(json::rawText((*doc)["id"]), id);
        EXPECT_EQ(json::dump({{"id", (*doc)["id"]}}), R"({"id":)" + id + "}");
        EXPECT_FALSE(json::isRaw((*doc)["params"]["id"])) << "only top-level members are kept";
    }
    // Objects, lists, Booleans and null are values as usual.
    auto doc = json::parse(R"({"id":[1],"x":null})", json::Kind::object, {"id", "x"});
    EXPECT_EQ((*doc)["id"], json::Value::array({1}));
    EXPECT_TRUE((*doc)["x"].is_null());
}
