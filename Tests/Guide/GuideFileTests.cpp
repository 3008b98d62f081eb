/*
 * Fixes what the decoders of the guide file and its translations accept and refuse. Most tests
 * start from JSON known to be good, change one thing and decode the dumped text, so a refusal can
 * only come from that change. Decoding is all or nothing: one bad entry loses the file. Content
 * rules such as known categories are left to ProcessGuide::problems().
 */
#include "GuideTestEntries.hpp"
#include "QuorvelCore/Guide/GuideFile.hpp"
#include "QuorvelCore/Guide/GuideTranslation.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace quorvel {
namespace {

using testing::entryJson;
using testing::guideJson;

// A good entry goes first, so the entry under test is at index 1 of the result.
std::optional<GuideFile> decodeWith(const json::Value& entry)
{
    return GuideFile::decode(guideJson({entryJson(), entry}).dump());
}

TEST(GuideFile, DecodesAndEncodesTheSameEntries)
{
    auto entry = entryJson("first");
    entry["doing"] = "Sorting things";
    auto file = GuideFile::decode(guideJson({entry, entryJson("second")}).dump());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->version, 3);
    EXPECT_EQ(file->updated, "June 2026");
    ASSERT_EQ(file->entries.size(), 2u);
    EXPECT_EQ(file->entries[0].id, "first");
    EXPECT_EQ(file->entries[0].doing, "Sorting things");
    // Encoding and decoding again must give an equal file, so a field that toJson() forgot or
    // renamed would fail here once it differs from its default or is required.
    EXPECT_EQ(GuideFile::decode(file->toJson().dump()), file);
}

TEST(GuideFile, DoingAbsentOrNullIsNoneAndIsLeftOutWhenEncoded)
{
    // A missing key and an explicit null both decode to no value, and encoding then drops the key
    // instead of writing null.
    for (bool asNull : {false, true}) {
        auto entry = entryJson();
        if (asNull)
            entry["doing"] = nullptr;
        auto decoded = GuideEntry::fromJson(entry);
        ASSERT_TRUE(decoded) << asNull;
        EXPECT_FALSE(decoded->doing);
        EXPECT_FALSE(decoded->toJson().contains("doing"));
    }
}

TEST(GuideFile, ExtraKeysAndUnknownCategoriesAreAccepted)
{
    auto entry = entryJson("extra");
    // One stray key sits in the entry and one inside match, as both objects must tolerate them.
    // The odd category decodes as it stands; only the guide's checks would report it.
    entry["colour"] = "blue";
    entry["match"]["regex"] = ".*";
    entry["category"] = "gardening";
    auto file = decodeWith(entry);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->entries[1].category, "gardening");
}

TEST(GuideFile, OneBadEntryMakesTheWholeFileUndecodable)
{
    // Each function spoils a valid entry in place. Types are strict: neither "true" nor 1 passes
    // for a boolean, and enum words are compared with their case.
    const std::vector<std::pair<const char*, std::function<void(json::Value&)>>> faults{
        {"busyIsNormal as a string", [](json::Value& e) { e["busyIsNormal"] = "true"; }},
        {"busyIsNormal as a number", [](json::Value& e) { e["busyIsNormal"] = 1; }},
        {"maker with a capital", [](json::Value& e) { e["maker"] = "Apple"; }},
        {"safeToQuit outside its set", [](json::Value& e) { e["safeToQuit"] = "maybe"; }},
        {"match without pathContains", [](json::Value& e) { e["match"].erase("pathContains"); }},
        {"match names null", [](json::Value& e) { e["match"]["names"] = nullptr; }},
        {"a number among the names",
         [](json::Value& e) {
             // The first element is a valid name, so the refusal has to come from looking at every
             // element and not just the first.
             e["match"]["names"] = {"a", 2};
         }},
        {"no match", [](json::Value& e) { e.erase("match"); }},
        {"headline null", [](json::Value& e) { e["headline"] = nullptr; }},
        {"no advice", [](json::Value& e) { e.erase("advice"); }},
        {"whyBusy as one string", [](json::Value& e) { e["whyBusy"] = "busy"; }},
        {"doing as a number", [](json::Value& e) { e["doing"] = 3; }},
    };
    for (const auto& [label, spoil] : faults) {
        auto entry = entryJson("bad");
        spoil(entry);
        // Declared inside the loop so that a message from an earlier fault cannot satisfy this
        // one. The position counts from zero: the spoiled entry is second in the file and is
        // reported as "entry 1 (bad)".
        std::string why;
        EXPECT_FALSE(GuideFile::decode(guideJson({entryJson(), entry}).dump(), &why)) << label;
        EXPECT_NE(why.find("entry 1 (bad)"), std::string::npos) << label << ": " << why;
    }
}

TEST(GuideFile, RootMustHoldAnIntegerVersionADateAndEntries)
{
    // In order: a fractional version, no date, no entries, entries as an object, an array as root,
    // and text that is not JSON.
    for (const char* text : {R"({"version": 1.5, "updated": "x", "entries": []})",
                             R"({"version": 1, "entries": []})", R"({"version": 1, "updated": "x"})",
                             R"({"version": 1, "updated": "x", "entries": {}})", R"([])", "not json"})
        EXPECT_FALSE(GuideFile::decode(text)) << text;
    EXPECT_TRUE(GuideFile::decode(R"({"version": 1, "updated": "", "entries": []})"));
}

json::Value translationText()
{
    return {{"displayName", "Nom"},   {"belongsTo", "Partie"}, {"headline", "Titre."},
            {"whatItDoes", "Fait."},  {"whyBusy", {"Raison"}}, {"normal", "Normal."},
            {"quitEffect", "Effet."}, {"advice", "Conseil."},  {"doing", "Travaille"}};
}

TEST(GuideTranslation, NeedsAllNineTextsOfEveryEntry)
{
    json::Value root = {{"language", "fr"}, {"entries", {{"a", translationText()}}}};
    auto translation = GuideTranslation::decode(root.dump());
    ASSERT_TRUE(translation);
    EXPECT_EQ(translation->entries.at("a").doing, "Travaille");

    // Entry "a" stays complete, so the refusal comes from "b" alone. Unlike in the guide file,
    // doing may not be left out here.
    for (const char* key : {"doing", "whyBusy", "displayName"}) {
        auto broken = root;
        broken["entries"]["b"] = translationText();
        broken["entries"]["b"].erase(key);
        EXPECT_FALSE(GuideTranslation::decode(broken.dump())) << key;
    }
    auto wrongType = root;
    wrongType["entries"]["a"]["whyBusy"] = "Raison";
    EXPECT_FALSE(GuideTranslation::decode(wrongType.dump()));
    // The language is required too, even when there is nothing to translate.
    EXPECT_FALSE(GuideTranslation::decode(R"({"entries": {}})"));
}

} // namespace
} // namespace quorvel
