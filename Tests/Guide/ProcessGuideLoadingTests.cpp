/*
 * Follows the way from a list of candidate files and a language to a usable guide. The language
 * comes from the environment, must look like a language tag before it names a file, and then
 * selects a translation laid over the first guide that decodes. load() reports a failure to its
 * caller, while loadFirst() falls back to the empty guide and logs one line, so its callers always
 * get a guide. Fixture files on disk stand for each situation.
 */
#include "QuorvelCore/Guide/GuideLanguage.hpp"
#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <map>

namespace quorvel {
namespace {

const std::filesystem::path fixtures = std::filesystem::path(QUORVEL_FIXTURES_DIR) / "Guide";
// Must stay below fixtures: namespace-scope objects in one source file are initialised from top to
// bottom.
const std::filesystem::path bundleGuide = fixtures / "bundle" / "processes.json";

std::string alphaName(const std::shared_ptr<const ProcessGuide>& guide)
{
    // entry() gives null for an unknown id. The placeholder text turns that into a readable
    // mismatch instead of a crash.
    return guide->entry("alpha") ? guide->entry("alpha")->displayName : "(none)";
}

TEST(ProcessGuideLoading, ChoosesTheTranslationByLanguage)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"en", "Alpha"},           // English is never translated, even with a file named for it
        {"de", "Alpha (de)"},      // the first file decodes, so l10n is not read
        {"fr", "Alpha (l10n fr)"}, // the first file does not decode, the one in l10n does
        {"it", "Alpha"},           // no translation at all
        {"EN", "Alpha"},           // only exactly "en" skips translations; there is no EN file
        {"../../escape", "Alpha"}, // not a language tag: never becomes a path
        {"de/../../../escape", "Alpha"},
    };
    for (const auto& [language, expected] : cases) {
        auto guide = ProcessGuide::loadFirst({bundleGuide}, language);
        EXPECT_EQ(alphaName(guide), expected) << language;
        // The version comes from the guide itself and stays the same whichever translation is
        // applied.
        EXPECT_EQ(guide->version(), 7) << language;
    }
}

TEST(ProcessGuideLoading, SkipsCandidatesThatDoNotDecode)
{
    // The first candidate does not exist and the second does not decode; neither ends the search.
    // The date "fixture" shows that the third was used.
    auto guide = ProcessGuide::loadFirst(
        {fixtures / "missing.json", fixtures / "broken" / "processes.json", bundleGuide}, "en");
    EXPECT_EQ(guide->entries().size(), 2u);
    EXPECT_EQ(guide->updated(), "fixture");
}

TEST(ProcessGuideLoading, FallsBackToTheEmptyGuideWithOneLogLine)
{
    ::testing::internal::CaptureStderr();
    auto guide =
        ProcessGuide::loadFirst({fixtures / "missing.json", fixtures / "broken" / "processes.json"}, "en");
    std::string log = ::testing::internal::GetCapturedStderr();
    // Compares pointers: the fallback is the shared empty guide itself, not a new guide without
    // entries.
    EXPECT_EQ(guide, ProcessGuide::empty());
    // Two candidates fail but the whole log is a single line, so the message belongs to the search
    // and not to each file.
    EXPECT_EQ(log,
              "Quorvel: the process guide could not be loaded; every process will show the generic card\n");
}

TEST(ProcessGuideLoading, LoadReportsWhyAFileIsRefused)
{
    std::string why;
    EXPECT_FALSE(ProcessGuide::load(fixtures / "broken" / "processes.json", &why));
    // Position 1 is the second entry, so a good entry ahead of it does not rescue the file.
    EXPECT_NE(why.find("entry 1 (beta)"), std::string::npos) << why;
    EXPECT_FALSE(ProcessGuide::load(fixtures / "missing.json", &why));
    ASSERT_TRUE(ProcessGuide::load(bundleGuide));
    EXPECT_EQ(ProcessGuide::load(bundleGuide)->entry("alpha")->displayName, "Alpha");
}

TEST(GuideLanguage, OnlyLanguageTagsNameFiles)
{
    for (const char* code : {"de", "fr", "pt-BR", "pt_BR", "zh-Hans", "zh_Hant_TW", "gsw", "es-419"})
        EXPECT_TRUE(isLanguageTag(code)) << code;
    // Among others, "e" is too short and "english" too long for the first part, "de-B" has a
    // one-character subtag and "de-ABCDEFGHI" a nine-character one. Digits pass in a subtag, as in
    // "es-419", but not in the first part, as in "d1". The trailing newline guards against a check
    // that stops at the line end.
    for (const char* code : {"", "e", "english", "../x", "de/../x", "de-", "de-B", "de-ABCDEFGHI", "de.json",
                             "de BR", "d1", "de\n"})
        EXPECT_FALSE(isLanguageTag(code)) << code;
}

TEST(GuideLanguage, PrefersLanguageThenTheLocaleVariables)
{
    using Environment = std::map<std::string, std::string>;
    // Only the language part is kept: "pt_BR.UTF-8" gives "pt". LANGUAGE is a list split at
    // colons, and unusable items are skipped, so ":C:nb_NO" passes over an empty item and C to
    // reach "nb". A variable that is set but empty counts as unset, and C or POSIX ends up as
    // English.
    const std::vector<std::pair<Environment, std::string>> cases{
        {{}, "en"},
        {{{"LANG", "de_DE.UTF-8"}}, "de"},
        {{{"LANG", "C.UTF-8"}}, "en"},
        {{{"LANG", "POSIX"}}, "en"},
        {{{"LC_ALL", "fr_FR@euro"}, {"LANG", "de_DE.UTF-8"}}, "fr"},
        {{{"LC_MESSAGES", "pt_BR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "pt"},
        {{{"LANGUAGE", "sv:en"}, {"LANG", "de_DE.UTF-8"}}, "sv"},
        {{{"LANGUAGE", ":C:nb_NO"}}, "nb"},
        {{{"LC_ALL", ""}, {"LANG", "it_IT"}}, "it"},
    };
    for (const auto& [environment, expected] : cases) {
        // Behaves like getenv, with null for an unset variable. The returned pointers belong to
        // the map, which outlives the call.
        auto lookUp = [&environment](const char* name) -> const char* {
            auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(preferredGuideLanguage(lookUp), expected) << expected;
    }
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// The test program lives outside any bundle, so only a development build has a guide to fall back on.
TEST(ProcessGuideBundled, OutsideABundleOnlyTheDevelopmentGuideIsTried)
{
    // Whether there is a candidate depends on the build, so the list decides which outcome is
    // expected below. The capture has to start before bundled(), which does the logging.
    auto candidates = ProcessGuide::candidateFiles();
    ::testing::internal::CaptureStderr();
    auto guide = ProcessGuide::bundled("en");
    std::string log = ::testing::internal::GetCapturedStderr();
    if (candidates.empty()) {
        EXPECT_EQ(guide, ProcessGuide::empty());
        EXPECT_NE(log.find("the process guide could not be loaded"), std::string::npos);
    } else {
        ASSERT_EQ(candidates.size(), 1u);
        EXPECT_EQ(candidates[0],
                  std::filesystem::path(QUORVEL_SOURCE_DIR) / "Resources/ProcessGuide/processes.json");
        EXPECT_FALSE(guide->entries().empty());
        EXPECT_TRUE(log.empty());
    }
}

} // namespace
} // namespace quorvel
