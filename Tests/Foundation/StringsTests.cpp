/*
 * Covers user-visible text: tr returns a translation or else the English text itself, and trf
 * looks up its pattern the same way before filling in the arguments. The translation table is
 * static, so a test that fills it has to empty it again.
 */
#include "QuorvelCore/Localization/Strings.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

TEST(Strings, PlaceholdersAreFilledInOrder)
{
    // 3.25 is exact in binary, so one decimal rounds the tie to the even digit, 3.2.
    struct Case {
        std::string got, want;
    } cases[] = {
        {trf("%@ is using %lld%% of your CPU", "Safari", 42), "Safari is using 42% of your CPU"},
        {trf("%d of %ld", 1, 2L), "1 of 2"},
        {trf("%.1f GB", 3.25), "3.2 GB"},
        {trf("%2$@ before %1$@", "b", "a"), "a before b"},
        {trf("missing %@ and %@", "one"), "missing one and "},
        {trf("%lld", NAN), "—"},
        {trf("%lld", 1e20), "100000000000000000000"},
        {trf("%lld", -1e300).size() > 300 ? "ok" : "cut", "ok"},
        {trf("100%"), "100%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Strings, TranslationsReplaceTheEnglishText)
{
    StringCatalogue::setTranslations(
        {{"All good", "Tout va bien"}, {"%@ uses %lld%%", "%2$lld %% pour %1$@"}});
    EXPECT_EQ(tr("All good"), "Tout va bien");
    EXPECT_EQ(tr("Act now"), "Act now");
    EXPECT_EQ(trf("%@ uses %lld%%", "Mail", 7), "7 % pour Mail");
    StringCatalogue::setTranslations({});
    EXPECT_EQ(tr("All good"), "All good");
}
