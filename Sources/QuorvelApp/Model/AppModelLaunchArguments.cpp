// Launch arguments: "-qv.key value" pairs that start the app in a prepared state. The keys read here set the
// model's first state; the others are read where their behaviour lives.

#include "QuorvelApp/Model/AppModel.hpp"

#include "Platform/Settings/SettingsStore.hpp"

namespace quorvel {

void AppModel::applyLaunchArguments()
{
    const SettingsStore& settings = *services_.settings;
    if (auto name = settings.string("qv.screen"))
        if (auto screen = fromRaw<Screen>(*name))
            screen_ = *screen;
    if (settings.string("qv.mode") == std::optional<std::string>("all"))
        appsMode_ = AppsMode::allProcesses;
    if (settings.string("qv.tab") == std::optional<std::string>("technical"))
        cardTab_ = CardTab::technical;
    if (auto page = settings.string("qv.onboarding")) {
        if (*page == "welcome")
            onboarding_ = OnboardingPage::welcome;
        else if (*page == "firstlook")
            onboarding_ = OnboardingPage::firstLook;
        else if (*page == "helper")
            onboarding_ = OnboardingPage::helper;
        else if (*page == "done")
            onboarding_.reset();
    }
    if (settings.boolValue("qv.report"))
        showReport_ = true;
    pendingSelectionName_ = settings.string("qv.select");
}

} // namespace quorvel
