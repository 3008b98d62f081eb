#pragma once
// The first page: the app's icon, a welcome, three things the app does, and "Continue".

#include "QuorvelApp/Onboarding/OnboardingPageBase.hpp"

namespace quorvel {

class WelcomePage : public OnboardingPageBase {
public:
    explicit WelcomePage(std::function<void()> onContinue, QWidget* parent = nullptr);
};

} // namespace quorvel
