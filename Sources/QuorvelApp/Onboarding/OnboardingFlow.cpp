/*
 * Goes from welcome to firstLook to helper; after helper, or with no current page, there is no
 * next page and storesOnboarded is set.
 */
#include "QuorvelApp/Onboarding/OnboardingFlow.hpp"

namespace quorvel::OnboardingFlow {

Step advance(const std::optional<OnboardingPage>& current)
{
    if (!current)
        return {std::nullopt, true};
    switch (*current) {
    case OnboardingPage::welcome:
        return {OnboardingPage::firstLook, false};
    case OnboardingPage::firstLook:
        return {OnboardingPage::helper, false};
    case OnboardingPage::helper:
        break;
    }
    return {std::nullopt, true};
}

} // namespace quorvel::OnboardingFlow
