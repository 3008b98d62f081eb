/*
 * Decides which app the CPU card is about and which sentence stands under its title. The caller
 * passes the result of subject() to caption(), which checks it against the verdict again, because
 * the subject may be a fallback that no finding names.
 */
#include "QuorvelApp/Screens/Overview/CPUChartContent.hpp"

#include "QuorvelApp/Design/ClockTime.hpp"
#include "QuorvelCore/Grouping/Phrases.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel::cpuChart {

std::optional<AppGroup> subject(const Verdict& verdict, const std::vector<AppGroup>& apps)
{
    if (verdict.primary && verdict.primary->groupID)
        for (const AppGroup& group : apps)
            if (group.id == *verdict.primary->groupID)
                return group;
    // Depends on the order of the list: with macOS, A and B and no finding, A is chosen. The
    // system's own group is taken only when it has no company.
    for (const AppGroup& group : apps)
        if (group.kind != AppGroup::Kind::macOS)
            return group;
    if (!apps.empty())
        return apps.front();
    return std::nullopt;
}

std::string caption(const Timeline& timeline, const std::optional<AppGroup>& subject, const Verdict& verdict,
                    double startedAt)
{
    // A missing groupID never equals an id, so a fallback subject is not said to be climbing.
    // Without a known climb start the later cases still apply.
    if (subject && verdict.primary && verdict.primary->groupID == subject->id)
        if (const std::optional<double> climb = timeline.climbStart(subject->id))
            return trf("%@ started climbing at %@", Phrases::shortName(subject->name), clockTime::shortTime(*climb));
    // Comes before the quiet check, so a timeline of one or two bars is not yet called quiet.
    if (timeline.bars().size() <= 2)
        return trf("Watching since %@", clockTime::shortTime(startedAt));
    if (const std::optional<double> quiet = timeline.quietSince(); quiet && verdict.state == HealthState::allGood)
        return trf("Quiet since %@", clockTime::shortTime(*quiet));
    return tr("Share of your whole Mac, minute by minute");
}

} // namespace quorvel::cpuChart
