#pragma once
// The first-run flow the main window shows instead of its sidebar and screens while the model has an
// onboarding page: the page is built anew whenever the page or the first look changes.

#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class AppModel;
class HelperLinkStatus;
class SettingsStore;

class OnboardingView : public QWidget {
public:
    OnboardingView(AppModel& model, HelperLinkStatus& helper, SettingsStore& settings, QWidget* parent = nullptr);

    // Moves to the next page; after the last one (or with none) the onboarding ends and "onboarded" is stored.
    static void advanceOnboarding(AppModel& model, SettingsStore& settings);

    QWidget* page() const { return page_; }

private:
    void rebuild();

    AppModel& model_;
    HelperLinkStatus& helper_;
    SettingsStore& settings_;
    QVBoxLayout* layout_;
    QWidget* page_ = nullptr;
};

} // namespace quorvel
