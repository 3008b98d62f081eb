/*
 * Checks how a comma-separated catalogue value becomes a word list, how that list joins the base
 * words, and how the result is searched for in a question or joined into a regular expression. The
 * first test replaces the translation table that the word lists read, so it empties the table
 * again before its last check and before the later tests run.
 */
#include "QuorvelCore/Ask/AskWords.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(AskWords, CatalogueValuesExtendTheBaseWords)
{
    using Words = std::vector<std::string>;
    EXPECT_EQ(AskWords::localized("RAM,  Speicher ,,"), (Words{"ram", "speicher"}));
    EXPECT_EQ(AskWords::localized(" , ,\t,"), Words{});
    EXPECT_EQ(AskWords::localized(""), Words{});

    StringCatalogue::setTranslations({{"ask.words.memory", "Arbeitsspeicher, RAM"}});
    // The base words come first and the catalogue's follow, with "ram" kept twice: list() does not
    // merge repeats, while regexAlternatives() below does.
    EXPECT_EQ(AskWords::list({"ram", "memory"}, "ask.words.memory", "ram, memory"),
              (Words{"ram", "memory", "arbeitsspeicher", "ram"}));
    StringCatalogue::setTranslations({});
    // Without a translation the English value repeats the base words.
    EXPECT_EQ(AskWords::memory(), (Words{"ram", "memory", "ram", "memory"}));
}

TEST(AskWords, HasIsAPlainSubstringTest)
{
    EXPECT_TRUE(AskWords::has("what program is this?", AskWords::memory()));
    EXPECT_TRUE(AskWords::has("did it look fine", AskWords::rightNow()));
    EXPECT_TRUE(AskWords::has("my photos", AskWords::heat()));
    EXPECT_FALSE(AskWords::has("wi fi", AskWords::network()));
    EXPECT_TRUE(AskWords::has("is the wi-fi slow", AskWords::network()));
}

TEST(AskWords, AlternativesDropRepeatsAndEscape)
{
    EXPECT_EQ(AskWords::regexAlternatives({"is", "what is", "is"}), "is|what is");
    EXPECT_EQ(AskWords::regexAlternatives({"what's up?", "v1.2"}), "what's up\\?|v1\\.2");
    // The order is that of the list itself, since the "is|what is" case above shows that nothing
    // is sorted here.
    EXPECT_EQ(AskWords::regexAlternatives(AskWords::asking()), "what is|what's|whats|quit|stop|is");
}
