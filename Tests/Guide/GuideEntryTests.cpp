/*
 * Covers the two ways an entry's prose changes after it is decoded: filling() puts an app name in
 * place of {app}, and translatedGuideFile() swaps in the texts of a translation. Translated texts
 * may still hold {app}, so filling can follow translation. In both cases the tests also compare
 * ids, match rules and other facts, which have to come through unchanged.
 */
#include "GuideTestEntries.hpp"
#include "QuorvelCore/Guide/GuideTranslation.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::guideEntry;

TEST(GuideEntry, FillingReplacesEveryPlaceholderInTheProseOnly)
{
    // The match name holds the placeholder on purpose. It has to survive filling as written,
    // because match rules are compared with process names and are not prose.
    auto entry = guideEntry("helper", {"{app} Helper"});
    entry.displayName = "{app} Helper";
    entry.belongsTo = "{app}";
    entry.headline = "Does work for {app} and {app} alone.";
    entry.whatItDoes = "Runs pages of {app}.";
    entry.whyBusy = {"{app} is busy.", "No placeholder."};
    // The capital A makes this ordinary text: the placeholder is matched case-sensitively, so the
    // sentence comes back unchanged.
    entry.normal = "Quiet when {App} is idle.";
    entry.quitEffect = "{app} reloads.";
    entry.advice = "Quit {app}{app}.";
    entry.doing = "Working for {app}";

    auto filled = entry.filling("Maps");
    EXPECT_EQ(filled.displayName, "Maps Helper");
    EXPECT_EQ(filled.belongsTo, "Maps");
    EXPECT_EQ(filled.headline, "Does work for Maps and Maps alone.");
    EXPECT_EQ(filled.whatItDoes, "Runs pages of Maps.");
    EXPECT_EQ(filled.whyBusy, (std::vector<std::string>{"Maps is busy.", "No placeholder."}));
    EXPECT_EQ(filled.normal, "Quiet when {App} is idle.");
    EXPECT_EQ(filled.quitEffect, "Maps reloads.");
    EXPECT_EQ(filled.advice, "Quit MapsMaps.");
    EXPECT_EQ(filled.doing, "Working for Maps");
    EXPECT_EQ(filled.id, entry.id);
    EXPECT_EQ(filled.match, entry.match);
}

TEST(GuideEntry, TemplateOnlyByNameOwnerOrHeadline)
{
    auto plain = guideEntry("plain");
    EXPECT_FALSE(plain.isTemplate());
    EXPECT_EQ(plain.filling("Maps"), plain);

    // A placeholder in normal is still filled but does not make the entry a template, so
    // isTemplate() being false does not mean that filling() has nothing to do.
    auto normalOnly = plain;
    normalOnly.normal = "Quiet while {app} sleeps.";
    EXPECT_FALSE(normalOnly.isTemplate());
    EXPECT_EQ(normalOnly.filling("Maps").normal, "Quiet while Maps sleeps.");

    // Each round starts from a fresh copy, which shows that any one of the three fields is enough
    // by itself.
    for (auto field : {&GuideEntry::displayName, &GuideEntry::belongsTo, &GuideEntry::headline}) {
        auto templated = plain;
        templated.*field = "{app}";
        EXPECT_TRUE(templated.isTemplate());
    }
}

// The values are positional and must follow the member order of Text. Most are strings, so two
// swapped ones would still compile and only show up as wrong texts.
GuideTranslation::Text frenchText(std::string doing)
{
    return {"Nom",     "Partie", "Titre {app}.", "Fait.",         {"Raison"},
            "Normal.", "Effet.", "Conseil.",     std::move(doing)};
}

TEST(GuideTranslationOverlay, ReplacesTextsAndKeepsTheFacts)
{
    auto translated = guideEntry("translated", {"t"}, {"com.example.t"}, {"/t/"});
    translated.maker = GuideEntry::Maker::apple;
    translated.safeToQuit = SafeToQuit::restarts;
    translated.busyIsNormal = true;
    translated.category = "sync";
    auto emptyDoing = guideEntry("emptydoing");
    auto untouched = guideEntry("untouched");
    untouched.doing = "Resting";
    GuideFile file{2, "May", {translated, emptyDoing, untouched}};

    // The keys are entry ids. "nosuchentry" has no counterpart in the file and must not add an
    // entry, while "untouched" has no translation and must come back equal, its doing included.
    GuideTranslation translation{"fr",
                                 {{"translated", frenchText("Travaille")},
                                  {"emptydoing", frenchText("")},
                                  {"nosuchentry", frenchText("x")}}};
    auto result = translatedGuideFile(file, &translation);

    ASSERT_EQ(result.entries.size(), 3u);
    EXPECT_EQ(result.version, 2);
    EXPECT_EQ(result.updated, "May");
    const auto& first = result.entries[0];
    EXPECT_EQ(first.displayName, "Nom");
    EXPECT_EQ(first.headline, "Titre {app}.");
    EXPECT_EQ(first.whyBusy, std::vector<std::string>{"Raison"});
    EXPECT_EQ(first.doing, "Travaille");
    EXPECT_EQ(first.match, translated.match);
    EXPECT_EQ(first.maker, GuideEntry::Maker::apple);
    EXPECT_EQ(first.safeToQuit, SafeToQuit::restarts);
    EXPECT_TRUE(first.busyIsNormal);
    EXPECT_EQ(first.category, "sync");
    EXPECT_EQ(result.entries[1].doing, std::optional<std::string>(""));
    EXPECT_EQ(result.entries[2], untouched);
    // A null translation is allowed and gives back the file as it was.
    EXPECT_EQ(translatedGuideFile(file, nullptr), file);
}

} // namespace
} // namespace quorvel
