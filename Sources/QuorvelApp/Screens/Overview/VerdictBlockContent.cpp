/*
 * Decides what the verdict block shows, without touching any widget: the tone for a health state,
 * the buttons and the caption. The last two depend first on whether the verdict has a primary
 * finding.
 */
#include "QuorvelApp/Screens/Overview/VerdictBlockContent.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel::verdictBlock {

Tone tone(HealthState state)
{
    switch (state) {
    case HealthState::allGood:
        return Tone::ok;
    case HealthState::needsLook:
        return Tone::warn;
    // Leaves the switch for the final return, so a state not listed here also reads as bad.
    case HealthState::actNow:
        break;
    }
    return Tone::bad;
}

std::vector<VerdictButton> buttons(const Verdict& verdict)
{
    if (!verdict.primary)
        return {{tr("See Today's History"), false, VerdictButton::Target::history}};
    const Finding& finding = *verdict.primary;
    std::vector<VerdictButton> made;
    if (finding.action)
        made.push_back({finding.action->title, true, VerdictButton::Target::fix});
    // An app rule without a group matches none of the branches below, so the list may hold only
    // the fix, or nothing.
    const bool appRule = finding.rule == RuleID::cpuCulprit || finding.rule == RuleID::memoryPressure;
    // "Show in Apps" becomes the primary button only when there is no fix before it; the heat and
    // battery buttons stay secondary even alone.
    if (appRule && finding.groupID)
        made.push_back({tr("Show in Apps"), made.empty(), VerdictButton::Target::showInApps});
    else if (finding.rule == RuleID::heat)
        made.push_back({tr("Open Heat & Fans"), false, VerdictButton::Target::heat});
    else if (finding.rule == RuleID::batteryDrain)
        made.push_back({tr("Open Battery"), false, VerdictButton::Target::battery});
    return made;
}

VerdictCaption caption(const Verdict& verdict, bool hasData)
{
    if (!verdict.primary) {
        return {VerdictCaption::Kind::reassurance,
                hasData ? tr("Quorvel will tell you if anything changes.")
                        : tr("Reading your apps, memory, temperature and battery."),
                std::nullopt};
    }
    if (verdict.primary->safetyNote)
        return {VerdictCaption::Kind::safetyNote, *verdict.primary->safetyNote, verdict.primary->safety};
    return {};
}

} // namespace quorvel::verdictBlock
