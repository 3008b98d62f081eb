#pragma once
// The order of the onboarding pages. Finishing (or advancing with no page) stores "onboarded", after which
// the app never shows the onboarding on its own again.

#include "QuorvelApp/Model/AppModelTypes.hpp"

#include <optional>

namespace quorvel::OnboardingFlow {

struct Step {
    std::optional<OnboardingPage> next;
    bool storesOnboarded = false;
};

Step advance(const std::optional<OnboardingPage>& current);

} // namespace quorvel::OnboardingFlow
