/*
 * Checks AskAnswer and AskSource as plain values: their defaults, badge labels, equality, hashes
 * and ids.
 */
#include "QuorvelCore/Ask/AskAnswer.hpp"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(AskAnswer, DefaultsEqualityAndHashing)
{
    AskAnswer plain;
    plain.text = "Hello.";
    EXPECT_FALSE(plain.badge);
    EXPECT_FALSE(plain.chart);
    EXPECT_TRUE(plain.isAnswer);
    EXPECT_EQ(plain.badgeLabel(), std::nullopt);

    AskAnswer badged = plain;
    badged.badge = AskAnswer::Badge::leaveRunning;
    EXPECT_EQ(badged.badgeLabel(), "Leave it running");
    EXPECT_NE(badged, plain);

    AskSource a{AskSource::Now{}, "Safari, right now", "/Applications/Safari.app"};
    AskSource b{AskSource::Now{}, "Safari, right now", std::nullopt};
    // The path counts for equality but not for id(), so two unequal sources can share an id.
    EXPECT_NE(a, b);
    EXPECT_EQ(a.id(), b.id());

    AskSource forward{AskSource::History{1, 2}, "From History", std::nullopt};
    AskSource backward{AskSource::History{2, 1}, "From History", std::nullopt};
    EXPECT_NE(forward, backward);
    // A hash that mixed both ends symmetrically, such as a bare XOR, would give 1, 2 and 2, 1 the
    // same value.
    EXPECT_NE(std::hash<AskSource>{}(forward), std::hash<AskSource>{}(backward));

    AskAnswer copy = badged;
    EXPECT_EQ(copy, badged);
    EXPECT_EQ(std::hash<AskAnswer>{}(copy), std::hash<AskAnswer>{}(badged));
}
