/*
 * Pins down which rewordings of an answer AnswerValidator accepts against the facts they came
 * from, and that OnDeviceRewriter returns no rewording. The first test covers how numbers and
 * words are cut out of text, the second the rules of accepts(): length, banned phrases, and
 * numbers and names the facts lack.
 */
#include "QuorvelCore/Ask/AnswerValidator.hpp"
#include "QuorvelCore/Ask/OnDeviceRewriter.hpp"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(AnswerValidator, NumbersAndWords)
{
    using List = std::vector<std::string>;
    // A point or colon belongs to a number just when digits stand on both sides, so the final full
    // stop here, the one in "2." and the colon in ":5" are dropped. A comma splits.
    EXPECT_EQ(AnswerValidator::numbers("It was 12.5% at 14:30."), (List{"12.5", "14:30"}));
    EXPECT_EQ(AnswerValidator::numbers("version 2."), List{"2"});
    EXPECT_EQ(AnswerValidator::numbers("1,000 and ½ and :5"), (List{"1", "000", "½", "5"}));
    // Spaces and newlines separate words but a tab does not. Punctuation is stripped from the ends
    // and kept inside.
    EXPECT_EQ(AnswerValidator::words("“Safari’s” (busy)—\tnow!\n\n  ok"),
              (List{"Safari’s", "busy)—\tnow", "ok"}));
}

TEST(AnswerValidator, AcceptsOnlyFaithfulRewordings)
{
    const std::string safari = "Right now Safari is using 12% of your Mac.";
    struct Case {
        const char* what;
        std::string text;
        std::string facts;
        bool accepted;
    };
    // The upper limit is twice the facts' length but at least 200: 150 characters allow 300, and
    // 60 allow 200, not 120. Numbers are compared as text, so 45.0 does not match 45, and 1000
    // matches neither 1 nor 000. Lower-case words are not checked against the facts, which is why
    // the runs of a pass against runs of b.
    const Case cases[] = {
        {"11 characters are too few", "Short text.", safari, false},
        {"12 characters are enough", "Short text!!", safari, true},
        {"surrounding blanks are not counted", "  \n Short text.  \n", safari, false},
        {"facts of 150 characters allow 300", std::string(300, 'a'), std::string(150, 'b'), true},
        {"and not 301", std::string(301, 'a'), std::string(150, 'b'), false},
        {"facts of 60 characters still allow 200", std::string(200, 'a'), std::string(60, 'b'), true},
        {"and not 201", std::string(201, 'a'), std::string(60, 'b'), false},
        {"clean standing alone", "Close Safari to clean up.", safari, false},
        {"clean inside a word", "It cleans up nicely.", safari, true},
        {"only the first clean is examined", "This is cleaner than clean.", safari, true},
        {"free up ram after lowering", "Free up RAM by quitting Safari.", safari, false},
        {"45% kept as 45 percent", "It used 45 percent then.", "The Mac used 45% then.", true},
        {"45.0% is a new number", "It used 45.0% then.", "The Mac used 45% then.", false},
        {"1,000 is two numbers", "It moved 1000 files.", "It moved 1,000 files.", false},
        {"a capitalised name the facts lack", "Safari is using 12% of your Mac. It says Chrome is idle.",
         safari, false},
        {"a possessive of a known name", "Right now Safari's window uses 12%.", safari, true},
        {"a curly possessive of a known name", "Right now Safari\u2019s window uses 12%.", safari, true},
        {"the first word is never tested", "Chrome aside, Safari uses 12%.", safari, true},
        {"after a colon no test", "Right now: Chrome aside, Safari uses 12%.", safari, true},
        {"I is never tested", "Right now I see Safari at 12%.", safari, true},
        {"an underscore is tested even first", "kernel_task uses 12% of your Mac.", safari, false},
        {"an underscore the facts hold", "kernel_task uses 12% of your Mac.",
         "kernel_task uses 12% of your Mac.", true},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as the loop shares one expectation.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AnswerValidator::accepts(c.text, c.facts), c.accepted);
    }
}

TEST(OnDeviceRewriter, HasNoModelToAsk)
{
    OnDeviceRewriter rewriter;
    // The empty result means there is no rewording to use, even for a plain question with facts.
    EXPECT_EQ(rewriter.reword("Is my memory enough?", "Right now 8 GB of 16 GB is in use."), std::nullopt);
    EXPECT_EQ(OnDeviceRewriter::prompt("Q?", "F."), "Question: Q?\n\nFacts: F.");
}
