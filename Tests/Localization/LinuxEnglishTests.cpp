/*
 * Holds the table of Linux wordings against the texts found in the program's sources, in both
 * directions: a catalogued text that names the other platform needs a table key, and a key must be
 * a text some source holds. The sources are scanned once, through programTexts(), and the tests
 * share the result. Other tests try the scanner on a small sample, check the entries by
 * themselves, and look texts up through tr() and trf(). That last one changes what tr() answers,
 * so it clears the translations before it ends.
 */
#include "SourceTexts.hpp"
// The checkout's path comes from the test paths file where the build generates one, else from the flags.
#if __has_include("Support/TestPaths.hpp")
#include "Support/TestPaths.hpp"
#endif

#include "QuorvelCore/Localization/LinuxEnglish.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

using namespace quorvel;
using quorvel::testing::SourceText;

namespace {

const std::filesystem::path sourceRoot = QUORVEL_SOURCE_DIR;
const std::filesystem::path tableFile = sourceRoot / "Sources/QuorvelCore/Localization/LinuxEnglish.cpp";

// Words that name the other system's machine, the system itself, or its places and apps, and promises of
// what a later update brings.
bool namesThePlatform(const std::string& text)
{
    // The \b bounds keep short words from matching inside longer ones: "Macs" matches, "Docker"
    // doesn't. Case counts.
    static const std::regex words(
        R"(\bMacs?\b|macOS|MacBook|Finder|System Settings|Activity Monitor|Login Items|Notification Center|Spotlight|Time Machine|iCloud|\bDock\b|\bXcode\b|kernel_task|later update)");
    return std::regex_search(text, words);
}

// The placeholders of a format in order ("%@", "%lld", "%.1f", "%2$@", "%%").
std::vector<std::string> placeholders(const std::string& format)
{
    // "%%" is tried first and taken whole, so "%%d" yields just "%%" and not a "%d" as well.
    static const std::regex placeholder(R"(%(%|(\d+\$)?(\.\d+)?(ll|l|h|z)?[@diuf]))");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(format.begin(), format.end(), placeholder);
         it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

const std::vector<SourceText>& programTexts()
{
    // The table's own source is left out. With it, every key would be found in the program and the
    // check for stale keys could never fail.
    static const std::vector<SourceText> texts =
        quorvel::testing::sourceTextsUnder(sourceRoot, {"Sources", "Widgets"}, tableFile);
    return texts;
}

std::set<std::string> tableKeys()
{
    std::set<std::string> keys;
    for (const LinuxEnglishEntry& entry : LinuxEnglish::entries())
        keys.emplace(entry.english);
    return keys;
}

} // namespace

TEST(SourceTexts, ReadsLiteralsAsTheCompilerDoes)
{
    // The raw literal hands the scanner its backslashes undecoded, while the compiler decodes
    // those in `want`, so equality shows that both read escapes alike. The '"' line is there
    // because a scanner that took it for an opening quote would swallow "Spaced".
    std::string source = R"cpp(
        // tr("In a comment")
        auto a = tr("Your Mac, "
                    "right now");          /* trf("Also a comment") */
        auto b = quorvel::trf("%@ of \u00B7 \"x\"", name);
        auto c = other("Not catalogued");
        auto d = tr(englishTitle(screen));
        char e = '"';
        auto f = tr ( "Spaced" );
    )cpp";
    std::vector<SourceText> texts = quorvel::testing::sourceTexts(source, "sample.cpp");
    std::vector<std::pair<std::string, bool>> got;
    for (const SourceText& text : texts)
        got.emplace_back(text.text, text.catalogued);
    std::vector<std::pair<std::string, bool>> want{{"Your Mac, right now", true},
                                                   {"%@ of \u00B7 \"x\"", true},
                                                   {"Not catalogued", false},
                                                   {"Spaced", true}};
    EXPECT_EQ(got, want);
}

TEST(LinuxEnglish, EveryCataloguedTextThatNamesThePlatformHasALinuxForm)
{
    std::set<std::string> keys = tableKeys();
    for (const SourceText& text : programTexts()) {
        if (text.catalogued && namesThePlatform(text.text)) {
            EXPECT_TRUE(keys.count(text.text)) << text.file << ": \"" << text.text
                                               << "\" names the platform; add its Linux form to "
                                                  "Sources/QuorvelCore/Localization/LinuxEnglish.cpp "
                                                  "(see notes/linux-words.md)";
        }
    }
}

TEST(LinuxEnglish, EveryKeyIsATextOfTheProgram)
{
    // A key that no source holds is a typo or a text that was reworded since: its Linux form is never shown.
    std::set<std::string> written;
    // Uncatalogued literals count too, since a text can reach tr() through a call, as in
    // tr(englishTitle(screen)).
    for (const SourceText& text : programTexts())
        written.insert(text.text);
    for (const LinuxEnglishEntry& entry : LinuxEnglish::entries())
        EXPECT_TRUE(written.count(std::string(entry.english)))
            << "\"" << entry.english
            << "\" is in the Linux table but no longer in the code; update or remove it";
}

TEST(LinuxEnglish, LinuxFormsKeepThePlaceholdersAndNameOnlyThisSystem)
{
    std::map<std::string, int> seen;
    for (const LinuxEnglishEntry& entry : LinuxEnglish::entries()) {
        std::string english(entry.english), onLinux(entry.onLinux);
        // The count is raised before the comparison: a first sighting gives 1, a second gives 2
        // and fails.
        EXPECT_EQ(++seen[english], 1) << "\"" << english << "\" is in the table twice";
        // Comparing lists checks number, order and type together, so swapping "%@" and "%lld"
        // fails.
        EXPECT_EQ(placeholders(onLinux), placeholders(english)) << onLinux;
        EXPECT_FALSE(namesThePlatform(onLinux)) << onLinux;
        EXPECT_FALSE(onLinux.empty()) << english;
    }
}

TEST(LinuxEnglish, TheCatalogueAnswersInLinuxWordsOnceUsed)
{
    LinuxEnglish::use();
    EXPECT_EQ(tr("Your Mac"), "Your computer");
    EXPECT_EQ(trf("%@ is slowing your Mac down.", "Python"), "Python is slowing your computer down.");
    EXPECT_EQ(tr("Show in Finder"), "Show in Files");
    EXPECT_EQ(tr("Continue"), "Continue");
    // With no translations tr() gives the English back, so later tests in this process don't see
    // Linux words.
    StringCatalogue::setTranslations({});
    EXPECT_EQ(tr("Your Mac"), "Your Mac");
}
