#pragma once
// The second page: what the machine did in the days before installation, or that history starts now. It
// shows one state of the first look; the onboarding view rebuilds it when the state changes.

#include "QuorvelApp/Model/AppModelTypes.hpp"
#include "QuorvelApp/Onboarding/OnboardingPageBase.hpp"

namespace quorvel {

class FirstLookPage : public OnboardingPageBase {
public:
    FirstLookPage(const FirstLookState& state, std::function<void()> onBack, std::function<void()> onContinue,
                  QWidget* parent = nullptr);
};

} // namespace quorvel
