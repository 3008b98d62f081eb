// The helper page's sentence and buttons per link state, and the first-look page's sentences.

#include "QuorvelApp/Onboarding/FirstLookTexts.hpp"
#include "QuorvelApp/Onboarding/HelperLinkState.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using HelperPageRules::Action;
using HelperPageRules::Button;

TEST(HelperPageRules, SentencesAndButtonsPerState)
{
    const std::string later =
        "Installing asks once for your password. Remove it any time in Quorvel's Settings.";
    // The expected buttons are compared whole and in order, so a changed title, action, flag or
    // position fails the case.
    struct Case {
        HelperLinkState state;
        std::string sentence;
        std::vector<Button> buttons;
    };
    // Install Helper carries true for both flags, the lone Continue only for the first. The view
    // tests show the effect: Return presses Install Helper but not Continue. A broken link shows
    // its own message as the sentence, while not installed and outdated share one text.
    const std::vector<Case> cases = {
        {HelperLinkState::running("1.0"), "The helper is running. macOS's own processes now show exact numbers.",
         {{"Continue", Action::advance, true, false}}},
        {HelperLinkState::broken("The helper stopped answering."), "The helper stopped answering.",
         {{"Not Now", Action::advance, false, false}, {"Install Helper", Action::install, true, true}}},
        // No approval pane exists here: installing again is what switches the helper on.
        {HelperLinkState::needsApproval(),
         "Almost there: install the helper again and enter your password when asked.",
         {{"Not Now", Action::advance, false, false}, {"Install Helper", Action::install, true, true}}},
        {HelperLinkState::notInstalled(), later,
         {{"Not Now", Action::advance, false, false}, {"Install Helper", Action::install, true, true}}},
        {HelperLinkState::outdated(), later,
         {{"Not Now", Action::advance, false, false}, {"Install Helper", Action::install, true, true}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelperPageRules::statusSentence(c.state), c.sentence);
        EXPECT_EQ(HelperPageRules::buttons(c.state), c.buttons);
    }
}

TEST(FirstLookTexts, TitleCaptionAndDots)
{
    FirstLook look;
    look.from = 0;
    // Days are rounded to the nearest whole number, 3.4 to 3 and 3.6 to 4, but never below 1: 0.2
    // would otherwise give 0.
    for (const auto& [days, expected] : std::vector<std::pair<double, int>>{{1.4, 1}, {3.4, 3}, {3.6, 4}, {0.2, 1}}) {
        look.until = days * 86400;
        EXPECT_EQ(FirstLookTexts::title(look),
                  "Here's what your Mac did in the last " + std::to_string(expected) + " days.");
    }
    // Without markers the caption explains the chart's unit. Once there are markers it becomes
    // their legend, each number before its label, joined by a middle dot.
    EXPECT_EQ(FirstLookTexts::caption(look), "Share of your whole Mac, every half hour");
    look.markers = {{1, 0, 10, "Mail on Tuesday evening"}, {2, 0, 20, "Builds on Wednesday morning"}};
    EXPECT_EQ(FirstLookTexts::caption(look), "1 Mail on Tuesday evening \u00B7 2 Builds on Wednesday morning");
    // The page index counts from 0, so index 1 of 3 reads as step 2.
    EXPECT_EQ(FirstLookTexts::pageDotsLabel(1, 3), "Step 2 of 3");
}

} // namespace
} // namespace quorvel
