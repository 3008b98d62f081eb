/*
 * Shows one onboarding page at a time and leaves the choice of page to the model. The pages'
 * callbacks change the model and never the view; the model's change signals then lead to
 * rebuild(), which swaps the page.
 */
#include "QuorvelApp/Onboarding/OnboardingView.hpp"

#include "Platform/Settings/SettingKeys.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Onboarding/FirstLookPage.hpp"
#include "QuorvelApp/Onboarding/HelperPage.hpp"
#include "QuorvelApp/Onboarding/OnboardingFlow.hpp"
#include "QuorvelApp/Onboarding/WelcomePage.hpp"

#include <QVBoxLayout>

namespace quorvel {

OnboardingView::OnboardingView(AppModel& model, HelperLinkStatus& helper, SettingsStore& settings, QWidget* parent)
    : QWidget(parent), model_(model), helper_(helper), settings_(settings), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    connect(&model_, &AppModel::onboardingChanged, this, [this] { rebuild(); });
    // A new first look matters just to the page that displays it; rebuilding another page would
    // throw away its state and focus for nothing.
    connect(&model_, &AppModel::firstLookChanged, this, [this] {
        if (model_.onboarding() == OnboardingPage::firstLook)
            rebuild();
    });
    rebuild();
}

void OnboardingView::advanceOnboarding(AppModel& model, SettingsStore& settings)
{
    // The flag is written before the model moves on, so whoever reacts to the page change finds it
    // stored.
    const OnboardingFlow::Step step = OnboardingFlow::advance(model.onboarding());
    if (step.storesOnboarded)
        SettingKeys::onboarded.write(settings, true);
    model.setOnboarding(step.next);
}

void OnboardingView::rebuild()
{
    if (page_ != nullptr) {
        // A rebuild can start inside a click on this very page, so deletion waits for the event
        // loop; deleting now would destroy a button still handling its click. Hiding keeps the old
        // page from showing beside the new one meanwhile.
        page_->hide();
        page_->deleteLater();
        page_ = nullptr;
    }
    const auto advance = [this] { advanceOnboarding(model_, settings_); };
    // With no page set in the model, the view falls back to the welcome page.
    const OnboardingPage current = model_.onboarding().value_or(OnboardingPage::welcome);
    switch (current) {
    case OnboardingPage::welcome:
        page_ = new WelcomePage(advance, this);
        break;
    case OnboardingPage::firstLook:
        page_ = new FirstLookPage(
            model_.firstLook(), [this] { model_.setOnboarding(OnboardingPage::welcome); }, advance, this);
        break;
    case OnboardingPage::helper:
        page_ = new HelperPage(helper_, advance, this);
        break;
    }
    layout_->addWidget(page_);
    page_->show();
    page_->setFocus();
}

} // namespace quorvel
