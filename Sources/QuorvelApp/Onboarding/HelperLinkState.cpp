#include "QuorvelApp/Onboarding/HelperLinkState.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel::HelperPageRules {

std::string statusSentence(const HelperLinkState& state)
{
    switch (state.kind) {
    case HelperLinkState::Kind::running:
        return tr("The helper is running. macOS's own processes now show exact numbers.");
    case HelperLinkState::Kind::broken:
        return state.detail;
    case HelperLinkState::Kind::needsApproval:
        return tr("Almost there: turn Quorvel on in System Settings \u203A General \u203A Login Items & Extensions.");
    case HelperLinkState::Kind::notInstalled:
    case HelperLinkState::Kind::outdated:
        break;
    }
    return tr("You'll approve it once in System Settings \u203A Login Items. Remove it any time in Quorvel's Settings.");
}

std::vector<Button> buttons(const HelperLinkState& state)
{
    switch (state.kind) {
    case HelperLinkState::Kind::running:
        return {{tr("Continue"), Action::advance, true, false}};
    case HelperLinkState::Kind::needsApproval:
        return {{tr("Not Now"), Action::advance, false, false},
                {tr("Open Login Items"), Action::openApprovalSettings, true, true}};
    case HelperLinkState::Kind::broken:
    case HelperLinkState::Kind::notInstalled:
    case HelperLinkState::Kind::outdated:
        break;
    }
    return {{tr("Not Now"), Action::advance, false, false}, {tr("Install Helper"), Action::install, true, true}};
}

} // namespace quorvel::HelperPageRules
