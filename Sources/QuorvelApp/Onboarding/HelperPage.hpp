#pragma once
// The last page: what the helper adds, a sentence about the helper link and buttons that follow its state.
// While the page is on screen it asks the link to refresh every two seconds, so approving the helper
// elsewhere shows here without a click.

#include "QuorvelApp/Onboarding/HelperLinkState.hpp"
#include "QuorvelApp/Onboarding/OnboardingPageBase.hpp"

#include <QTimer>

class QHBoxLayout;

namespace quorvel {

class OnboardingText;

class HelperPage : public OnboardingPageBase {
public:
    static constexpr int refreshMilliseconds = 2000;

    HelperPage(HelperLinkStatus& helper, std::function<void()> onAdvance, QWidget* parent = nullptr);
    ~HelperPage() override;

    // The buttons shown now, left to right.
    std::vector<CapsuleButton*> buttons() const { return buttons_; }
    QString statusSentence() const;
    bool isRefreshing() const { return refresh_.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();

    HelperLinkStatus& helper_;
    std::function<void()> onAdvance_;
    OnboardingText* status_ = nullptr;
    QHBoxLayout* bar_ = nullptr;
    std::vector<CapsuleButton*> buttons_;
    QTimer refresh_;
};

} // namespace quorvel
