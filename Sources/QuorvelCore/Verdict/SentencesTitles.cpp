// Titles of events, incidents and the settling verdict.

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Verdict/Sentences.hpp"

namespace quorvel::Sentences {

// VerdictEngine::events calls this in the pass where a finding's id first appears, so the title
// describes the finding as it began.
std::string startedTitle(const Finding& finding)
{
    switch (finding.rule) {
    case RuleID::cpuCulprit:
        return trf("%@ started using a lot of CPU", finding.groupName.value_or("An app"));
    case RuleID::memoryPressure:
        return tr("Memory started running low");
    case RuleID::heat:
        // fansOnly was set by heatFinding from the readings of that pass. It separates loud fans
        // on a cool machine from real heat, which share one rule.
        return finding.fansOnly ? tr("The fans sped up") : tr("Your Mac started running hot");
    case RuleID::batteryDrain:
        return tr("The battery started draining fast");
    case RuleID::diskSpace:
        return tr("The disk got close to full");
    }
    // Reached only by a rule value that matches no case; the title is then empty.
    return {};
}

// Receives the finding as the previous pass stored it, since the current pass no longer has one.
// Name and fansOnly are therefore the last reported ones.
std::string endedTitle(const Finding& finding)
{
    switch (finding.rule) {
    case RuleID::cpuCulprit:
        return trf("%@ calmed down", finding.groupName.value_or("The app"));
    case RuleID::memoryPressure:
        return tr("Memory is back to normal");
    case RuleID::heat:
        return finding.fansOnly ? tr("The fans settled") : tr("Your Mac cooled down");
    case RuleID::batteryDrain:
        return tr("The battery drain slowed");
    case RuleID::diskSpace:
        return tr("The disk has room again");
    }
    return {};
}

std::string normalEndedTitle(const NormalBusyItem& item)
{
    if (item.id == "spotlight")
        return tr("Spotlight finished indexing");
    if (item.id == "photos")
        return tr("Photos finished scanning");
    if (item.id == "timeMachine")
        return tr("Time Machine finished backing up");
    if (item.id == "icloud")
        return tr("iCloud finished syncing");
    if (item.id == "updates")
        return tr("macOS finished its update work");
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: "build:x" passes and "rebuild:x" doesn't.
    if (item.id.rfind("build:", 0) == 0)
        return trf("%@ finished building", item.subject);
    return trf("%@ finished its work", item.subject);
}

std::string incidentTitle(const std::string& rule, const std::string& startedTitle,
                          const std::optional<std::string>& name, double duration)
{
    std::optional<RuleID> id = fromRaw<RuleID>(rule);
    // The rule arrives as stored text. One that maps to no known RuleID keeps its stored title,
    // without a duration.
    if (!id)
        return startedTitle;
    std::string lasted = Format::duration(duration);
    switch (*id) {
    case RuleID::cpuCulprit:
        return trf("%@ used a lot of CPU for %@", name ? *name : tr("An app"), lasted);
    case RuleID::memoryPressure:
        return trf("Memory ran low for %@", lasted);
    case RuleID::heat:
        // Within one run the stored title and this lookup use the same language.
        if (startedTitle == tr("The fans sped up"))
            return trf("The fans ran fast for %@", lasted);
        return trf("Your Mac ran hot for %@", lasted);
    case RuleID::batteryDrain:
        return trf("The battery drained fast for %@", lasted);
    case RuleID::diskSpace:
        return trf("The disk was close to full for %@", lasted);
    }
    return startedTitle;
}

std::string settlingHeadline(const Finding& lastShown, bool subjectGone)
{
    // Only a CPU finding with a group name has an app to speak of; all other rules get the general
    // text.
    if (lastShown.rule != RuleID::cpuCulprit || !lastShown.groupName)
        return tr("Things are settling down.");
    // A subject that no longer has a row is reported as closed, not as calmed down.
    if (subjectGone)
        return trf("%@ is closed. Your Mac is settling down.", *lastShown.groupName);
    return trf("%@ has calmed down.", *lastShown.groupName);
}

const std::string& settlingDetail()
{
    static const std::string text =
        tr("Quorvel keeps watching for a couple of minutes before it calls it all good.");
    return text;
}

} // namespace quorvel::Sentences
