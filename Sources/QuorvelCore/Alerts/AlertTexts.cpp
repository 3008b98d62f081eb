/*
 * Turns conditions the caller has already judged into finished alerts: a builder words the title
 * and detail, hands them to make(), then may attach an app and an action title. Nothing here
 * checks whether an alert is due, so heat() called on a cool Mac still returns a heat alert. The
 * memory, heat and battery builders look up the leading app in the snapshot themselves, cpu and
 * unsignedStart are handed theirs, and the two built on a finding take the app from it.
 */
#include "QuorvelCore/Alerts/AlertTexts.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Grouping/Phrases.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Verdict/SentenceNumbers.hpp"
#include "QuorvelCore/Verdict/SnapshotRows.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel::AlertTexts {

namespace {

const std::string separator = " \u00B7 ";

AlertEvent make(AlertRule::ID rule, std::string subject, std::string title, std::string detail, double at)
{
    AlertEvent event;
    event.id = Uuid::random();
    event.at = at;
    event.rule = rule;
    event.subject = std::move(subject);
    event.title = std::move(title);
    event.detail = std::move(detail);
    return event;
}

// A null group leaves the event without an app, so builders can pass on a lookup that found
// nothing.
void aboutGroup(AlertEvent& event, const AppGroup* group)
{
    if (!group)
        return;
    event.groupID = group->id;
    event.bundlePath = group->bundlePath;
}

// Cut toward zero, safe for any double: NaN reads as 0, values beyond the 64-bit range as its ends.
long long truncatedInteger(double value)
{
    // NaN has to be caught first: it fails both range comparisons and would reach the cast.
    // Casting a double beyond the 64-bit range is undefined, so the limit sits just under 2^63,
    // about 9.22e18. An ordinary 19.9 passes both tests and gives 19.
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9.2e18;
    if (value >= limit)
        return std::numeric_limits<long long>::max();
    if (value <= -limit)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(std::trunc(value));
}

std::string partsText(const Format::Parts& parts)
{
    return parts.value + " " + parts.unit;
}

std::string withoutOneFullStop(std::string text)
{
    // One full stop goes at most: "Wait..." becomes "Wait..", and an empty text stays empty.
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

std::optional<std::string> actionTitle(const Finding& finding)
{
    if (finding.action)
        return finding.action->title;
    // A CPU finding without a quit the user may send offers the app's row instead (what act() does then).
    if (finding.rule == RuleID::cpuCulprit && finding.groupID)
        return tr("Show in Apps");
    return std::nullopt;
}

} // namespace

AlertEvent actNow(const Verdict& verdict, const Snapshot& snapshot)
{
    const std::optional<Finding>& primary = verdict.primary;
    // Without a primary finding the verdict's own detail is used, and the alert carries no app and
    // no action.
    AlertEvent event = make(AlertRule::ID::actNow, "", withoutOneFullStop(verdict.headline),
                            primary ? primary->shortText : verdict.detail, snapshot.at);
    if (primary) {
        event.groupID = primary->groupID;
        event.bundlePath = bundlePathOf(primary->groupID, snapshot);
        event.actionTitle = actionTitle(*primary);
    }
    return event;
}

AlertEvent busyAgain(const Finding& finding, const std::string& name, const Snapshot& snapshot)
{
    // BannerPacing::isUrgent looks for this "back:" prefix. The rule is the ordinary CPU one, so
    // without the prefix the alert would have to wait out the gap.
    AlertEvent event = make(AlertRule::ID::cpuApp, "back:" + finding.id, trf("%@ is busy again", name),
                            finding.shortText, snapshot.at);
    event.groupID = finding.groupID;
    event.bundlePath = bundlePathOf(finding.groupID, snapshot);
    event.actionTitle = actionTitle(finding);
    return event;
}

AlertEvent cpu(const AppGroup& group, double sum, const ProcessSample* busiest, double activeSince,
               const std::optional<std::string>& actionTitle, const Snapshot& snapshot)
{
    std::string displayName = group.name;
    // The guide's name for the busiest process replaces the group's name. With no process, or none
    // in the guide, the group's name stays.
    if (busiest)
        if (auto match = snapshot.guide.find(busiest->id()); match != snapshot.guide.end())
            displayName = match->second.entry.displayName;

    // A name that differs from the group's tells which part of the app is busy and takes the place
    // of the percentage. The same name would only repeat the title, so the CPU figure is shown
    // instead.
    std::string detail =
        displayName == group.name ? trf("%@ of a core", Format::percent(sum, false)) : displayName;
    // activeSince is on the uptime clock, not the clock of snapshot.at. A spell of 20 seconds is a
    // third of a minute and rounds to 0, so the floor makes it read 1 min.
    long long minutes = std::max(Sentences::roundedInteger((snapshot.uptime - activeSince) / 60), 1LL);
    detail += separator + trf("%lld min", minutes);
    if (auto fan = snapshot.system.heat.fastestFan(); fan && fan->fraction() >= 0.5)
        detail += separator + tr("fans speeding up");

    AlertEvent event =
        make(AlertRule::ID::cpuApp, group.id, trf("%@ is using a lot of CPU", Phrases::shortName(group.name)),
             detail, snapshot.at);
    aboutGroup(event, &group);
    event.actionTitle = actionTitle;
    return event;
}

AlertEvent memory(const Snapshot& snapshot)
{
    // The app named in the detail is also the one attached below. When none is found, the detail
    // falls back to a general sentence and the alert has no app.
    const AppGroup* top = topByMemory(snapshot);
    std::string detail =
        top ? trf("%@ is using the most, %@", top->name, partsText(Format::memoryParts(top->memory)))
            : tr("Memory pressure is red");
    AlertEvent event =
        make(AlertRule::ID::memoryRed, "", tr("Your Mac is out of memory"), detail, snapshot.at);
    aboutGroup(event, top);
    return event;
}

AlertEvent heat(double celsius, const Snapshot& snapshot)
{
    const AppGroup* top = topByWork(snapshot);
    std::string detail = top ? trf("%@ is doing the most work right now", top->name)
                             : tr("Macs slow themselves down near 100°");
    AlertEvent event =
        make(AlertRule::ID::heat, "", trf("Your Mac is at %lld°", Sentences::roundedInteger(celsius)), detail,
             snapshot.at);
    aboutGroup(event, top);
    return event;
}

AlertEvent battery(double percentPerHour, const Snapshot& snapshot)
{
    const AppGroup* top = topByPower(snapshot);
    std::string detail = trf("About %lld%% an hour", Sentences::roundedInteger(percentPerHour));
    // The drain rate is a full detail by itself; the app is added only when one leads.
    if (top)
        detail += separator + trf("%@ uses the most energy", top->name);
    AlertEvent event =
        make(AlertRule::ID::batteryDrain, "", tr("Your battery is draining fast"), detail, snapshot.at);
    aboutGroup(event, top);
    return event;
}

AlertEvent disk(double thresholdGB, const DiskSample& disk, const Snapshot& snapshot)
{
    return make(AlertRule::ID::diskFree, "",
                trf("Free space is under %lld GB", truncatedInteger(thresholdGB)),
                trf("%@ is free of %@", partsText(Format::diskParts(disk.free)),
                    partsText(Format::diskParts(disk.total))),
                snapshot.at);
}

AlertEvent startupItem(const StartupItem& item, double at)
{
    // The name its own file gives people first (an autostart entry's Name), as the Startup Items screen shows it.
    std::string name = item.displayName    ? *item.displayName
                       : item.appName ? trf("%@'s helper", *item.appName)
                                      : item.label;
    // The suffix goes on after the name is chosen, whichever of the three sources it came from.
    if (item.scope != StartupItem::Scope::userAgent)
        name = trf("%@ · for every user of this Mac", name);
    AlertEvent event =
        make(AlertRule::ID::startupNew, item.label, tr("A new startup item was added"), name, at);
    event.bundlePath = item.appPath;
    return event;
}

AlertEvent unsignedStart(const ProcessSample& process, const std::optional<AppGroup>& group, double at)
{
    // A process whose path is unknown gets an empty subject.
    AlertEvent event = make(AlertRule::ID::unsignedStart, process.path.value_or(""),
                            trf("Take a look: %@ just started", process.name),
                            tr("Not signed by a developer, and running from an unusual place"), at);
    aboutGroup(event, group ? &*group : nullptr);
    return event;
}

} // namespace quorvel::AlertTexts
