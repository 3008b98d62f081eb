/*
 * Maps a helper link state to the sentence and the buttons the page shows for it. Both functions
 * depend only on the state passed in, so the page can call them again after each change. Their
 * switches name each kind and have no default, which lets the compiler warn here when a kind is
 * added.
 */
#include "QuorvelApp/Onboarding/HelperLinkState.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel::HelperPageRules {

std::string statusSentence(const HelperLinkState& state)
{
    switch (state.kind) {
    case HelperLinkState::Kind::running:
        return tr("The helper is running. macOS's own processes now show exact numbers.");
    case HelperLinkState::Kind::broken:
        // The message is shown as it came, without translation; an empty one leaves the sentence
        // empty.
        return state.detail;
    case HelperLinkState::Kind::needsApproval:
        // There is no approval pane here: the helper is switched on by installing it, which asks for a password.
        return tr("Almost there: install the helper again and enter your password when asked.");
    case HelperLinkState::Kind::notInstalled:
    case HelperLinkState::Kind::outdated:
        break;
    }
    return tr("Installing asks once for your password. Remove it any time in Quorvel's Settings.");
}

std::vector<Button> buttons(const HelperLinkState& state)
{
    switch (state.kind) {
    case HelperLinkState::Kind::running:
        // Primary in looks but not the default, so Return does not press it.
        return {{tr("Continue"), Action::advance, true, false}};
    case HelperLinkState::Kind::needsApproval:
    case HelperLinkState::Kind::broken:
    case HelperLinkState::Kind::notInstalled:
    case HelperLinkState::Kind::outdated:
        break;
    }
    return {{tr("Not Now"), Action::advance, false, false}, {tr("Install Helper"), Action::install, true, true}};
}

} // namespace quorvel::HelperPageRules
