// The onboarding flow on a model loaded from a fixture: the pages in order, Back, "onboarded" stored at the
// end, and the helper page following the helper link's state.

#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Onboarding/FirstLookPage.hpp"
#include "QuorvelApp/Onboarding/HelperPage.hpp"
#include "QuorvelApp/Onboarding/OnboardingView.hpp"
#include "QuorvelApp/Onboarding/WelcomePage.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

namespace quorvel {
namespace {

// Takes the first button whose text equals the title exactly and returns null if there is none.
// Callers click the result directly, so the page has to be the one that currently holds the
// button.
CapsuleButton* buttonTitled(QWidget* page, const QString& title)
{
    for (CapsuleButton* button : page->findChildren<CapsuleButton*>())
        if (button->text() == title)
            return button;
    return nullptr;
}

class Onboarding : public ::testing::Test {
protected:
    Onboarding() : fixture(json::Value::object(), folder.path()) {}

    // Replaced widgets are handed to deleteLater, and no event loop runs here to carry that out.
    // Delivering just the deferred deletions removes them, so later searches do not find widgets
    // of the previous page or state.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Must be declared before the fixture: members are built in declaration order and the
    // fixture's constructor takes this folder's path. Destruction runs the other way, so the
    // folder outlives the fixture.
    testing::TemporaryFolder folder;
    AppModelFixture fixture;
    FixedHelperLinkStatus helper;
};

TEST_F(Onboarding, PagesInOrderBackAndFinishing)
{
    AppModel& model = fixture.model();
    // Set before the view is built, so that the view opens on this page.
    model.setOnboarding(OnboardingPage::welcome);
    OnboardingView view(model, helper, fixture.settings());
    ASSERT_NE(dynamic_cast<WelcomePage*>(view.page()), nullptr);

    buttonTitled(view.page(), "Continue")->click();
    settle();
    EXPECT_EQ(model.onboarding(), OnboardingPage::firstLook);
    ASSERT_NE(dynamic_cast<FirstLookPage*>(view.page()), nullptr);
    // The page is asked for again at each step, because moving through the flow replaces it and an
    // older pointer would dangle.
    buttonTitled(view.page(), "Back")->click();
    settle();
    EXPECT_EQ(model.onboarding(), OnboardingPage::welcome);
    buttonTitled(view.page(), "Continue")->click();
    settle();
    buttonTitled(view.page(), "Continue")->click();
    settle();
    EXPECT_EQ(model.onboarding(), OnboardingPage::helper);
    EXPECT_FALSE(fixture.settings().boolValue("onboarded")) << "quitting in the middle leaves it unset";

    buttonTitled(view.page(), "Not Now")->click();
    settle();
    // No page at all means the flow is over; only now is "onboarded" stored.
    EXPECT_EQ(model.onboarding(), std::nullopt);
    EXPECT_TRUE(fixture.settings().boolValue("onboarded"));
}

TEST_F(Onboarding, FirstLookPageFollowsItsState)
{
    AppModel& model = fixture.model();
    model.setOnboarding(OnboardingPage::firstLook);
    OnboardingView view(model, helper, fixture.settings());
    EXPECT_NE(view.page()->findChild<QWidget*>(QString(), Qt::FindChildrenRecursively), nullptr);
    // Searches accessible names, not drawn text, so painted parts such as the chart can be checked
    // too. The page is looked up on each call, which keeps the search valid after a state change.
    const auto hasText = [&](const QString& text) {
        for (QWidget* child : view.page()->findChildren<QWidget*>())
            if (child->accessibleName() == text)
                return true;
        return false;
    };
    // No first look has been set yet, so the page shows its waiting text.
    EXPECT_TRUE(hasText(QString::fromUtf8("Reading the last few days\u2026")));
    model.setFirstLook(FirstLookState::unavailable());
    settle();
    EXPECT_TRUE(hasText("Quorvel starts keeping history now."));
    FirstLook look;
    // The ends lie exactly three days apart, which is where the "3 days" in the title and in the
    // chart's name come from.
    look.from = 1'800'000'000 - 3 * 86400;
    look.until = 1'800'000'000;
    look.points = {{look.from, 5}, {look.from + 1800, 12}};
    look.findings = {{"calm", "Mostly calm", "Your Mac idled most nights.", FirstLook::Finding::Status::normal,
                      std::nullopt, true}};
    model.setFirstLook(FirstLookState::ready(look));
    settle();
    EXPECT_TRUE(hasText("Here's what your Mac did in the last 3 days."));
    EXPECT_TRUE(hasText("CPU use over the last 3 days"));
}

TEST_F(Onboarding, HelperPageFollowsTheLinkAndReturnOnlyPressesADefault)
{
    AppModel& model = fixture.model();
    model.setOnboarding(OnboardingPage::helper);
    helper.change(HelperLinkState::notInstalled());
    OnboardingView view(model, helper, fixture.settings());
    // Unlike in the test of the page order, this pointer is kept: a link change replaces the
    // buttons but not the page. The buttons are therefore fetched anew after each change.
    auto* page = dynamic_cast<HelperPage*>(view.page());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->buttons().size(), 2u);
    EXPECT_EQ(page->buttons()[1]->text(), "Install Helper");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent straight to the page, so the result does not depend on keyboard focus. The event lives
    // on the stack and is reused below, since sendEvent does not take ownership.
    QCoreApplication::sendEvent(page, &enter);
    EXPECT_EQ(helper.installs, 1) << "Return presses the default button";

    helper.change(HelperLinkState::needsApproval());
    settle();
    EXPECT_EQ(page->buttons()[1]->text(), "Install Helper");
    EXPECT_EQ(page->statusSentence(),
              QString::fromUtf8("Almost there: install the helper again and enter your password when asked."));

    helper.change(HelperLinkState::running("1.0"));
    settle();
    ASSERT_EQ(page->buttons().size(), 1u);
    EXPECT_EQ(page->buttons()[0]->text(), "Continue");
    QCoreApplication::sendEvent(page, &enter);
    EXPECT_EQ(model.onboarding(), OnboardingPage::helper) << "the lone Continue does not answer Return";
    // A click still works where Return did not, and it ends the onboarding.
    page->buttons()[0]->click();
    EXPECT_EQ(model.onboarding(), std::nullopt);
}

TEST_F(Onboarding, HelperPageRefreshesWhileShown)
{
    AppModel& model = fixture.model();
    model.setOnboarding(OnboardingPage::helper);
    OnboardingView view(model, helper, fixture.settings());
    view.show();
    auto* page = dynamic_cast<HelperPage*>(view.page());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isRefreshing());
    // The test never waits, so the first refresh has to come with showing the page and not after a
    // first interval.
    EXPECT_GE(helper.refreshes, 1);
    view.hide();
    // Hiding must stop the refreshing, or a page nobody sees would go on asking for the helper's
    // state.
    EXPECT_FALSE(page->isRefreshing());
}

} // namespace
} // namespace quorvel
