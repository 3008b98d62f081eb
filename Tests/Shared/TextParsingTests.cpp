/*
 * Checks the small text helpers that the parsers build on: hex digits, line splitting, ASCII
 * lowercasing, trimming and the parts of a file name. They are called with plain text and keep
 * nothing between calls.
 */
#include "QuorvelShared/TextParsing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TextParsing = quorvel::TextParsing;

TEST(TextParsing, HexDigitsOfEitherCaseAndNothingElse)
{
    const std::string digits = "0123456789abcdefABCDEF";
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (std::size_t i = 0; i < digits.size(); ++i)
        EXPECT_EQ(TextParsing::hexDigit(digits[i]), values[i]) << digits[i];
    // The length of 10 is given because the literal holds a NUL; without it the string would end
    // there and the NUL would go untested. Several of the others sit right beside the digit and
    // letter ranges in ASCII, such as "/" before "0" and ":" after "9".
    for (char other : std::string("gG/:@`x- \0", 10))
        EXPECT_EQ(TextParsing::hexDigit(other), -1) << other;
}

TEST(TextParsing, TakeLineSplitsOnNewlinesKeepingEmptyLinesAndAnUnendedLastLine)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},           {"one", {"one"}},
        {"one\n", {"one"}}, {"one\n\ntwo\r\nthree", {"one", "", "two\r", "three"}},
        {"\n", {""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        // takeLine shortens rest through its reference, which is what ends the loop. Only the
        // newline is dropped, so "two\r\n" yields "two\r".
        for (std::string_view rest = c.text; !rest.empty();)
            lines.emplace_back(TextParsing::takeLine(rest));
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(TextParsing, LowercasedChangesAsciiLettersOnly)
{
    EXPECT_EQ(TextParsing::lowercased("AirPods Pro-2_X"), "airpods pro-2_x");
    EXPECT_EQ(TextParsing::lowercased("Ünïcode"), "Ünïcode");
}

TEST(TextParsing, TrimmedDropsOnlyTheGivenCharactersAtTheEnds)
{
    EXPECT_EQ(TextParsing::trimmed(" \t key = a b \r\n"), "key = a b");
    EXPECT_EQ(TextParsing::trimmed("\"label\" \t", " \t\""), "label");
    // The given set replaces the default one. The newline isn't in it and stands last, so nothing
    // is cut at that end.
    EXPECT_EQ(TextParsing::trimmed("value\n", " \t\r"), "value\n");
    EXPECT_EQ(TextParsing::trimmed(" \t\r\n"), "");
    EXPECT_EQ(TextParsing::trimmed(""), "");
}

TEST(TextParsing, LastComponentIsWhatFollowsTheLastSlash)
{
    EXPECT_EQ(TextParsing::lastComponent("/home/me/.config/autostart/notes.desktop"), "notes.desktop");
    EXPECT_EQ(TextParsing::lastComponent("plain"), "plain");
    EXPECT_EQ(TextParsing::lastComponent("/folder/"), "");
}

TEST(TextParsing, WithoutExtensionDropsTheLastDotAndWhatFollowsUnlessTheDotLeads)
{
    EXPECT_EQ(TextParsing::withoutExtension("Notes.app"), "Notes");
    EXPECT_EQ(TextParsing::withoutExtension("app.vennicot.helper.plist"), "app.vennicot.helper");
    // The only dot is the first character, and cutting there would leave an empty name.
    EXPECT_EQ(TextParsing::withoutExtension(".hidden"), ".hidden");
    EXPECT_EQ(TextParsing::withoutExtension("plain"), "plain");
}
