/*
 * Checks that random UUIDs have the version 4 form and don't repeat, and that parsing takes only
 * the canonical text, in either case, and writes it back in upper case.
 */
#include "QuorvelShared/Uuid.hpp"

#include <gtest/gtest.h>

#include <set>

using quorvel::Uuid;

TEST(Uuid, RandomUuidsAreVersion4UpperCaseAndDistinct)
{
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string text = Uuid::random().text();
        ASSERT_EQ(text.size(), 36u);
        EXPECT_EQ(text[14], '4') << text;
        // Index 19 opens the fourth group. Its top two bits are fixed to 10 by the variant, which
        // leaves 8, 9, A or B.
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Uuid, ParsesCanonicalTextInEitherCaseAndRefusesTheRest)
{
    auto parsed = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->text(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(Uuid::parse(parsed->text()), parsed);
    EXPECT_EQ(parsed->bytes[0], 0xE6);
    EXPECT_EQ(parsed->bytes[15], 0x5F);

    // The text with the shifted hyphen and the one in braces are both 36 characters long, so a
    // check of the length alone would let them through.
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                            "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                            "E621E1F-8C36C-495A-93FC-0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E}"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
}
