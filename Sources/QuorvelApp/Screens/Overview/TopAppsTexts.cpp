/*
 * Words the section's texts from plain numbers, with two thresholds deciding how openly the
 * unattributed CPU is mentioned. At 12 percent only the hover help explains it; at 25 the caption
 * does too, once there is data.
 */
#include "QuorvelApp/Screens/Overview/TopAppsTexts.hpp"

#include "QuorvelApp/Design/WholeNumber.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel::topApps {

std::string caption(double unattributed, bool hasData)
{
    if (hasData && unattributed >= captionGap)
        return trf("Share of your whole Mac. About %lld%% more is from short-lived tasks.",
                   wholeNumber::rounded(unattributed));
    return tr("Share of your whole Mac");
}

std::string help(double unattributed)
{
    if (unattributed >= helpGap)
        return trf("About %lld%% more is used by processes that start and finish too quickly to list.",
                   wholeNumber::rounded(unattributed));
    return tr("Each app's share of all the CPU in your Mac.");
}

std::string share(double cpuShare)
{
    // The unrounded share decides: 0.96 still asks for a decimal, 1.0 does not.
    return Format::percent(cpuShare, cpuShare < 1);
}

// Uses a whole number even below 1, where share() shows a decimal.
std::string accessibilityLabel(const AppGroup& group)
{
    return trf("%@, %@, %lld percent of your Mac", group.name, group.doing, wholeNumber::rounded(group.cpuShare));
}

} // namespace quorvel::topApps
