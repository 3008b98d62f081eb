// CPU and memory finding sentences.

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Grouping/Phrases.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Verdict/SentenceNumbers.hpp"
#include "QuorvelCore/Verdict/Sentences.hpp"

#include <algorithm>

namespace quorvel::Sentences {

namespace {

// Null means the guide has no match for this process. The pointer leads into the snapshot, so it
// must not outlive it.
const GuideEntry* entryFor(const Snapshot& snapshot, const ProcessKey& key)
{
    auto match = snapshot.guide.find(key);
    return match == snapshot.guide.end() ? nullptr : &match->second.entry;
}

// Judges by the path fragments in the guide entry's match rule, not by the process's own path. A
// browser entry without such a fragment, and a null entry, count as no tab.
bool isBrowserTab(const GuideEntry* entry)
{
    if (!entry || entry->category != "browser")
        return false;
    return std::any_of(
        entry->match.pathContains.begin(), entry->match.pathContains.end(), [](const std::string& f) {
            return f.find("Renderer") != std::string::npos || f.find("WebContent") != std::string::npos;
        });
}

// The fan sentence added to a CPU detail when the fastest fan runs at 40 % of its range or more.
std::optional<std::string> fanSentence(const AppGroup& group, const Snapshot& snapshot)
{
    auto fan = snapshot.system.heat.fastestFan();
    // Requiring the minimum to be below the maximum keeps the division below from dividing by
    // zero.
    if (!fan || !(fan->minRPM < fan->maxRPM) || fan->rpm <= 0)
        return std::nullopt;
    // With a range of 1200 to 6000 rpm, 3600 rpm gives 0.5 and adds the sentence, while 2400 rpm
    // gives 0.25 and adds none.
    double position = (fan->rpm - fan->minRPM) / (fan->maxRPM - fan->minRPM);
    if (position < 0.4)
        return std::nullopt;
    std::string rpm = Format::rpm(fan->rpm);
    // Only the first group in the snapshot's app list is named as the cause of the fan speed; for
    // other groups the sentence just states it.
    if (!snapshot.apps.empty() && snapshot.apps.front().id == group.id)
        return trf("That's also why your fans are running at %@ rpm.", rpm);
    return trf("Your fans are running at %@ rpm.", rpm);
}

struct Words {
    std::string detail;
    std::string shortText;
};

// Picks the wording from the most specific case to the most general. With a named process the
// percentage is of one core; without one it is the group's share of the whole Mac, so the two
// figures must not be mixed.
Words cpuWords(const AppGroup& group, double share, int processCount, const ProcessSample* named,
               bool secondary, const GuideEntry* entry, const std::string& duration)
{
    const std::string& name = group.name;
    if (named) {
        std::string sp = percentText(named->cpuOfOneCore.value_or(0));
        if (isBrowserTab(entry)) {
            std::string shortName = Phrases::shortName(name);
            return {trf("One %@ tab has kept a %@ process at %@ of a CPU core for %@.", shortName, shortName,
                        sp, duration),
                    trf("One %@ tab · %@ of a core", shortName, sp)};
        }
        // A helper the guide doesn't know is introduced by its process name together with the app
        // it belongs to; one with an entry gets the guide's display name instead.
        if (secondary && !entry)
            return {
                trf("%@, a part of %@, has used %@ of a CPU core for %@.", named->name, name, sp, duration),
                trf("%@ · %@ of a core", named->name, sp)};
        if (secondary)
            return {
                trf("%@ has kept one process at %@ of a CPU core for %@.", entry->displayName, sp, duration),
                trf("%@ · %@ of a core", entry->displayName, sp)};
        return {trf("%@ has used %@ of a CPU core for %@.", name, sp, duration), trf("%@ of a core", sp)};
    }
    std::string gp = percentText(share);
    if (processCount < 2)
        return {trf("%@ has used %@ of your whole Mac for %@.", name, gp, duration),
                trf("%@ of your Mac", gp)};
    return {trf("%@ has used %@ of your whole Mac for %@, across %lld processes.", name, gp, duration,
                processCount),
            trf("%@ of your Mac", gp)};
}

// The fix for a named helper process: it quits that process alone.
void processFix(Finding& finding, const AppGroup& group, const ProcessSample& subject,
                const GuideEntry* entry, bool tab)
{
    // The action and the note are chosen together from the guide entry, so the button never
    // appears with advice meant for another case.
    const std::string& name = group.name;
    FixAction::Kind quit = FixAction::QuitProcess{subject.id()};
    // Without a guide entry the effect of quitting is unknown, so the cautious saveFirst is
    // assumed and both texts name the app whose work could be lost.
    if (!entry) {
        finding.action = FixAction{quit, trf("Quit %@", subject.name),
                                   trf("This quits part of %@. Save your work in %@ first.", name, name)};
        finding.safetyNote =
            trf("We don't have a guide for %@ yet. It is part of %@, so save your work there first.",
                subject.name, name);
        finding.safety = SafeToQuit::saveFirst;
        return;
    }
    switch (entry->safeToQuit) {
    case SafeToQuit::saveFirst:
        finding.action = FixAction{quit, Format::titleCase(trf("Quit %@", entry->displayName)),
                                   trf("Save your work in %@ first. %@", name, entry->quitEffect)};
        finding.safetyNote = trf("Save your work first. %@", entry->quitEffect);
        break;
    case SafeToQuit::yes:
        finding.action = FixAction{
            quit, tab ? tr("Quit the Busy Tab") : Format::titleCase(trf("Quit %@", entry->displayName)),
            std::nullopt};
        finding.safetyNote = trf("It's safe to quit. %@", entry->quitEffect);
        break;
    // These two kinds get no action, only the guide's advice, since quitting would be pointless or
    // unwanted.
    case SafeToQuit::restarts:
    case SafeToQuit::no:
        finding.safetyNote = entry->advice;
        break;
    }
    finding.safety = entry->safeToQuit;
}

// The fix for the whole app row: quit the app through its main process.
void groupFix(Finding& finding, const AppGroup& group, const ProcessSample* subject,
              const GuideEntry* subjectEntry, const Snapshot& snapshot)
{
    const std::string& name = group.name;
    // The entry whose quit effect or advice is quoted. The main process decides, because quitting
    // it is what closes the app; the subject's entry steps in when there is no main process or the
    // guide doesn't know it.
    const GuideEntry* deciding = nullptr;
    if (group.mainPID)
        for (const ProcessSample& process : group.processes)
            if (process.pid == *group.mainPID) {
                deciding = entryFor(snapshot, process.id());
                break;
            }
    if (!deciding)
        deciding = subjectEntry;

    // Prefers quitting the app through its main process and falls back to the subject alone. With
    // neither, it stays empty and the yes and saveFirst cases below offer no action.
    std::optional<FixAction::Kind> target;
    if (group.mainPID)
        target = FixAction::QuitApp{group.id, *group.mainPID};
    else if (subject)
        target = FixAction::QuitProcess{subject->id()};

    std::optional<SafeToQuit> kind = group.safe.kind;
    // Without a safety kind the finding's safety is left untouched. Only an unknown group with a
    // subject gets a quit here, and its confirmation text warns that the program isn't known.
    if (!kind) {
        if (group.kind == AppGroup::Kind::unknown && subject) {
            finding.action =
                FixAction{FixAction::QuitProcess{subject->id()}, trf("Quit %@", subject->name),
                          trf("Quorvel doesn't have a guide for %@ yet. Quit it only if you know what it is.",
                              subject->name)};
            finding.safetyNote = tr("Quorvel isn't sure what it is. Quit it only if you know.");
        } else {
            finding.safetyNote = tr("This is part of macOS. Leave it running.");
        }
        return;
    }
    // Set before the switch, so the finding carries the safety kind even when a case returns
    // without an action.
    finding.safety = kind;
    switch (*kind) {
    case SafeToQuit::yes:
        if (!target)
            return;
        finding.action = FixAction{*target, trf("Quit %@", name), std::nullopt};
        finding.safetyNote = deciding ? trf("It's safe to quit. %@", deciding->quitEffect) : tr("It's safe to quit.");
        return;
    case SafeToQuit::saveFirst:
        if (!target)
            return;
        finding.action = FixAction{*target, trf("Quit %@", name), trf("Save your work in %@ first.", name)};
        finding.safetyNote =
            deciding ? trf("Save your work first. %@", deciding->quitEffect)
                     : trf("Save your work first. Quitting closes %@, and unsaved work could be lost.", name);
        return;
    case SafeToQuit::restarts:
    case SafeToQuit::no:
        if (deciding)
            finding.safetyNote = deciding->advice;
        return;
    }
}

} // namespace

// Settles first whether the sentences speak of one process or of the whole group, then derives the
// words and the fix from that same choice, so that both concern the same thing. `since` must be on
// the snapshot's uptime clock, as the duration is their difference.
Finding cpuFinding(const AppGroup& group, double share, int processCount,
                   const std::optional<ProcessSample>& subject, bool subjectIsSustained, bool appRuleFired,
                   double since, HealthState state, const Snapshot& snapshot)
{
    const ProcessSample* candidate = subject ? &*subject : nullptr;
    double subjectShare = candidate ? candidate->cpuShare.value_or(0) : 0;
    // A process is named if it was busy throughout or makes up at least 60 % of the group's share:
    // 32 of 50 gives 0.64 and is named, 20 of 50 gives 0.4 and is not. The check for a positive
    // share avoids dividing by zero.
    bool isNamed = candidate && (subjectIsSustained || (share > 0 && subjectShare / share >= 0.6));
    const ProcessSample* named = isNamed ? candidate : nullptr;
    // True for an app's process other than its main one. An app without a known main process
    // counts its subject as secondary too.
    bool secondary = group.kind == AppGroup::Kind::app && candidate &&
                     (!group.mainPID || *group.mainPID != candidate->pid);
    const GuideEntry* entry = candidate ? entryFor(snapshot, candidate->id()) : nullptr;
    std::string duration = Format::duration(snapshot.uptime - since);

    Finding finding;
    // The group id makes the finding's id distinct for each group; the memory finding below uses
    // the bare rule name.
    finding.id = "cpuCulprit:" + group.id;
    finding.rule = RuleID::cpuCulprit;
    finding.state = state;
    finding.groupID = group.id;
    finding.groupName = group.name;
    if (named)
        finding.process = named->id();
    finding.since = since;
    // The floor of 1.0 keeps the score positive when both shares are missing or tiny. A share of
    // 45 with a subject at 30 scores 45, or 450 when the state is actNow.
    finding.score = (state == HealthState::actNow ? 10 : 1) * std::max({share, subjectShare, 1.0});

    // Either the app rule or a total CPU load of at least 60 is enough for the stronger headline;
    // otherwise it only tells how long the app has been working.
    if (appRuleFired || snapshot.system.cpu.total >= 60)
        finding.headline = trf("%@ is slowing your Mac down.", group.name);
    else
        finding.headline = trf("%@ has been working hard for %@.", group.name, duration);

    Words words = cpuWords(group, share, processCount, named, secondary, entry, duration);
    finding.detail = words.detail;
    finding.shortText = words.shortText;
    if (auto fans = fanSentence(group, snapshot))
        finding.detail += " " + *fans;

    // Only a helper named in the text is quit by itself. In other cases the group fix applies, and
    // it still receives the unnamed candidate as a possible target and source of guide text.
    if (named && secondary)
        processFix(finding, group, *named, entry, isBrowserTab(entry));
    else
        groupFix(finding, group, candidate, entry, snapshot);
    return finding;
}

Finding memoryFinding(HealthState state, double since, double now, const std::optional<AppGroup>& biggest,
                      const MemorySample&)
{
    // Any state other than actNow is worded as yellow.
    bool red = state == HealthState::actNow;
    std::string duration = Format::duration(now - since);

    Finding finding;
    finding.id = std::string(rawValue(RuleID::memoryPressure));
    finding.rule = RuleID::memoryPressure;
    finding.state = state;
    finding.since = since;
    // Fixed values on the scale of the CPU scores: 500 equals an actNow CPU finding with a share
    // of 50.
    finding.score = red ? 500 : 50;
    finding.headline = red ? tr("Your Mac has run out of memory.") : tr("Your Mac is running low on memory.");
    finding.detail =
        red ? trf("Memory pressure has been red for %@, so apps are pausing while macOS makes room.",
                  duration)
            : trf("Memory pressure has been yellow for %@.", duration);
    finding.shortText = red ? tr("Memory pressure is red") : tr("Memory pressure is yellow");
    // Without a biggest group the finding stays general, with no group, safety or action.
    if (!biggest)
        return finding;

    const AppGroup& b = *biggest;
    finding.groupID = b.id;
    finding.groupName = b.name;
    finding.safety = b.safe.kind;
    finding.detail += " " + trf("%@ is using the most, %@.", b.name, Format::memory(b.memory));
    if (!b.mainPID) {
        // A stray program has no main process: the fix quits the process holding the most.
        const ProcessSample* largest = nullptr;
        // Missing memory counts as 0 and the first of equals wins. The result is null only when
        // the group has no processes.
        for (const ProcessSample& process : b.processes)
            if (!largest || process.memory().value_or(0) > largest->memory().value_or(0))
                largest = &process;
        // A group of a known kind without a main process is named in the detail but gets no
        // action.
        if (b.kind != AppGroup::Kind::unknown || !largest)
            return finding;
        FixAction::Kind quit = FixAction::QuitProcess{largest->id()};
        // With no safety kind, the button and the warning name the process itself; the branches
        // below use the group's name, although the same process is quit.
        if (!b.safe.kind) {
            finding.action =
                FixAction{quit, trf("Quit %@", largest->name),
                          trf("Quorvel doesn't have a guide for %@ yet. Quit it only if you know what it is.",
                              largest->name)};
            finding.safetyNote = tr("Quorvel isn't sure what it is. Quit it only if you know.");
        } else if (b.safe.kind == SafeToQuit::yes) {
            finding.action = FixAction{quit, trf("Quit %@", b.name), std::nullopt};
            finding.safetyNote = tr("It's safe to quit.");
        } else if (b.safe.kind == SafeToQuit::saveFirst) {
            finding.action = FixAction{quit, trf("Quit %@", b.name), trf("Save your work in %@ first.", b.name)};
            finding.safetyNote = trf("Save your work in %@ first, or it could be lost.", b.name);
        }
        return finding;
    }
    FixAction::Kind quit = FixAction::QuitApp{b.id, *b.mainPID};
    // An empty kind equals neither value, so such a group gets no action or note here, and neither
    // do restarts and no. The safety copied above still tells which case applied.
    if (b.safe.kind == SafeToQuit::yes) {
        finding.action = FixAction{quit, trf("Quit %@", b.name), std::nullopt};
        finding.safetyNote = tr("It's safe to quit.");
    } else if (b.safe.kind == SafeToQuit::saveFirst) {
        finding.action = FixAction{quit, trf("Quit %@", b.name), trf("Save your work in %@ first.", b.name)};
        finding.safetyNote = trf("Save your work in %@ first, or it could be lost.", b.name);
    }
    return finding;
}

} // namespace quorvel::Sentences
