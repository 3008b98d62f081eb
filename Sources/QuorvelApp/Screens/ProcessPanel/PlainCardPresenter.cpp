/*
 * Works out the words and figures of the plain card from one PlainCardInput, with make() as the
 * way in. The guide entry found under the process's key is the main fork: with one, description,
 * busy reasons and quit advice come from the guide, without one the card lists facts and gives a
 * more careful answer. Nothing is kept between calls, so each result stands for the input alone
 * and can be compared with the one before. The safe answer has to be ready before the quit button
 * is decided, because offersQuit() goes by its kind.
 */
#include "QuorvelApp/Screens/ProcessPanel/PlainCardPresenter.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <cmath>

namespace quorvel {

namespace {

// The first item that lists the process wins. The result points into the snapshot, so it is good
// only as long as the snapshot is; null means that no item explains the work.
const NormalBusyItem* normalBusyItem(const Snapshot& snapshot, const ProcessSample& process)
{
    for (const NormalBusyItem& item : snapshot.normalBusy)
        if (item.processes.contains(process.id()))
            return &item;
    return nullptr;
}

// A whole percent of one core, as sentences write it.
std::string wholePercent(double value)
{
    return Format::percent(value, false);
}

// Puts a space between two texts only when both are there, so one missing part leaves no stray
// space and two missing parts give an empty text.
std::string joinedNonEmpty(const std::string& first, const std::string& second)
{
    if (first.empty())
        return second;
    if (second.empty())
        return first;
    return first + " " + second;
}

// Chooses between three leads: quiet, busy for an unknown reason, and busy with work the snapshot
// knows as normal.
PlainCardText::BusySection busySection(const PlainCardInput& input, const GuideEntry& entry)
{
    const std::optional<double> value = input.isWholeGroup ? std::optional<double>(input.group.cpuOfOneCore)
                                                            : std::optional<double>(input.process.cpuOfOneCore);
    // 25 counts as busy and 24.9 as quiet. A process without a CPU figure yet counts as quiet too.
    const bool busy = value && *value >= PlainCardPresenter::busyFrom;
    // The search goes by the process even when the figure above is the sum of a whole row. A quiet
    // subject skips it, so an item can't put its title over the quiet wording.
    const NormalBusyItem* item = busy ? normalBusyItem(input.snapshot, input.process) : nullptr;

    PlainCardText::BusySection section;
    section.title = busy ? tr("Why it's busy now") : tr("When it gets busy");
    if (!busy)
        section.lead = tr("It's quiet right now. It usually gets busy when:");
    else if (item == nullptr)
        section.lead = trf("It's using %@ of a CPU core right now. The usual reasons:", wholePercent(*value));
    else {
        // The template sets the full stops, so an item's title and trailing text are expected
        // without one at the end.
        section.lead = trf("%@. It's using %@ of a CPU core right now. %@.", item->title, wholePercent(*value),
                           item->trailing);
        section.progress = item->progress;
    }
    // The guide's reasons follow both the quiet lead and the unexplained busy one, which end in a
    // colon and need a list after them.
    if (item == nullptr)
        section.reasons = entry.whyBusy;
    return section;
}

// 2.9 is idle and 3 is a figure. This limit is separate from busyFrom: a process at 10 is "Using"
// here, yet the busy section of a card with a guide entry would call it quiet.
std::string rightNowFact(const ProcessSample& process)
{
    if (!process.cpuOfOneCore)
        return tr("Just started");
    if (*process.cpuOfOneCore < PlainCardPresenter::idleUnder)
        return tr("Idle");
    return trf("Using %@ of a CPU core", wholePercent(*process.cpuOfOneCore));
}

// The facts describe the process itself, also when the whole row is selected. Without a path the
// "Runs from" line is left out, and until trust is known the first line says that it is being
// checked.
std::vector<PlainCardText::Fact> whatWeCanTell(const PlainCardInput& input)
{
    std::vector<PlainCardText::Fact> facts;
    facts.push_back({tr("Who made it"), input.trust ? input.trust->line() : tr("Checking\u2026")});
    facts.push_back({tr("Belongs to"), input.group.isSystemRow() ? tr("macOS") : input.group.name});
    if (const std::optional<std::string>& path = input.process.path) {
        std::string shown = PlainCardPresenter::shortenedHome(*path, input.home);
        // The check gets the full path, not the shortened one, which may start with "~".
        if (TrustInfo::isOddLocation(*path, input.home))
            shown += tr(" (an unusual place for a program)");
        facts.push_back({tr("Runs from"), shown});
    }
    facts.push_back({tr("Right now"), rightNowFact(input.process)});
    return facts;
}

// The number of a memory figure, marked approximate with "≈".
PlainCardText::Reading memoryReading(std::uint64_t bytes, bool approximate, std::string caption, bool muted)
{
    const Format::Parts parts = Format::memoryParts(bytes);
    // The sign goes in front of the number and not into the unit, which the card draws in a label
    // of its own.
    return {(approximate ? "\u2248" : "") + parts.value, parts.unit, std::move(caption), muted};
}

} // namespace

// The order of the tests matters. The system's row comes first, whatever its main process; then a
// process that isn't the main one, or a row that has none, is "part of" the row. Only a main
// process gets as far as the last two answers.
std::string PlainCardPresenter::belongs(const ProcessSample& process, const AppGroup& group)
{
    if (group.isSystemRow())
        return tr("part of macOS");
    if (!group.mainPID || *group.mainPID != process.pid)
        return trf("part of %@", group.name);
    if (group.kind == AppGroup::Kind::unknown)
        return tr("runs on its own");
    return tr("the app itself");
}

// The first rule that fits decides: a whole app without a guide entry, then the guide's own
// answer, then part of an app, then the unknown. The kind returned here also picks the card's mark
// and decides whether Quit is offered.
PlainCardText::SafeAnswer PlainCardPresenter::safeAnswer(const PlainCardInput& input, const GuideEntry* entry)
{
    const AppGroup& group = input.group;
    if (input.isWholeGroup && group.kind == AppGroup::Kind::app && entry == nullptr)
        return {SafeToQuit::saveFirst, tr("Save first."),
                trf("Quitting closes %@, and it can ask about unsaved work.", group.name)};
    if (entry != nullptr) {
        const std::string text = joinedNonEmpty(entry->quitEffect, entry->advice);
        // There is no default, so a compiler that checks enum switches can point here when a kind
        // is added. A value outside these four would go on to the general rules below.
        switch (entry->safeToQuit) {
        case SafeToQuit::yes:
            return {SafeToQuit::yes, tr("Yes."), text};
        case SafeToQuit::saveFirst:
            return {SafeToQuit::saveFirst, tr("Save first."), text};
        case SafeToQuit::restarts:
            return {SafeToQuit::restarts, tr("No."), text};
        case SafeToQuit::no:
            return {SafeToQuit::no, tr("Don't quit it."), text};
        }
    }
    const bool root = input.process.uid == 0;
    if (group.kind == AppGroup::Kind::app && !root)
        return {SafeToQuit::saveFirst, tr("Save first."),
                trf("This quits part of %@. Save your work in %@ first.", group.name, group.name)};
    // Trust that isn't known yet counts as not made by the system, so the advice can change from
    // "Quit it only if you know what it is." to "Leave it running." once the read is done. Neither
    // has a kind, so no Quit button comes or goes with it.
    const bool madeByTheSystem = input.trust && input.trust->kind == TrustInfo::Kind::apple;
    if (group.kind == AppGroup::Kind::unknown && !root && !madeByTheSystem)
        return {std::nullopt, tr("Not sure."), tr("Quit it only if you know what it is.")};
    return {std::nullopt, tr("Not sure."), tr("Leave it running.")};
}

// The two forms use different scales: a row shows its share of the whole computer, a process its
// percent of one core, which can pass 100 when it works on several.
std::vector<PlainCardText::Reading> PlainCardPresenter::readings(const ProcessSample& process,
                                                                 const AppGroup& group, bool isWholeGroup)
{
    std::vector<PlainCardText::Reading> shown;
    if (isWholeGroup) {
        std::string share = Format::percent(group.cpuShare, true);
        // The sign is drawn as a unit of its own, so "12.5%" is split into "12.5" and "%". back()
        // must not be called on an empty string, hence the first test.
        if (!share.empty() && share.back() == '%')
            share.pop_back();
        shown.push_back({share, "%", tr("of your whole Mac"), false});
        shown.push_back(memoryReading(group.memory, group.memoryIsApproximate, tr("memory"), false));
        const std::size_t count = group.processes.size();
        shown.push_back({std::to_string(count), "", count == 1 ? tr("process") : tr("processes"), false});
        return shown;
    }
    std::string cpu = "\u2013";
    // 41.6 is shown as 42. A missing figure, or one that isn't finite and so has no whole number
    // to round to, keeps the dash.
    if (process.cpuOfOneCore && std::isfinite(*process.cpuOfOneCore))
        cpu = std::to_string(std::llround(*process.cpuOfOneCore));
    shown.push_back({cpu, "%", tr("of one core"), false});
    if (std::optional<std::uint64_t> memory = process.memory())
        shown.push_back(memoryReading(*memory, process.memoryIsApproximate(), tr("memory"), false));
    // A peak of 0 is treated like one that is missing.
    if (process.peakFootprint && *process.peakFootprint != 0)
        shown.push_back(memoryReading(*process.peakFootprint, false, tr("at its peak"), true));
    return shown;
}

std::string PlainCardPresenter::shortenedHome(std::string_view path, std::string_view home)
{
    // "/Users/me/" becomes "/Users/me". The loop stops at one character, so "/" stays as it is for
    // the next test.
    while (home.size() > 1 && home.back() == '/')
        home.remove_suffix(1);
    // An empty home or "/" is the start of every absolute path and would put "~" in front of all
    // of them.
    if (home.empty() || home == "/" || !path.starts_with(home))
        return std::string(path);
    if (path.size() == home.size())
        return "~";
    // The path is longer than the home folder here, so the index is in range. With the home
    // "/Users/me", "/Users/me/bin/x" becomes "~/bin/x", while "/Users/meg/x" only shares its first
    // letters and is left alone.
    if (path[home.size()] != '/')
        return std::string(path);
    return "~" + std::string(path.substr(home.size()));
}

bool PlainCardPresenter::offersQuit(const ProcessSample& process, const AppGroup& group, bool isWholeGroup,
                                    const std::optional<SafeToQuit>& kind)
{
    if (process.source != ProcessSample::Source::libproc)
        return false;
    // An answer without a kind differs from both values, so "Not sure." gives no button.
    if (kind != SafeToQuit::yes && kind != SafeToQuit::saveFirst)
        return false;
    // The model quits a whole row only when it is an app with a main process; for any other row the button
    // would only lead to an explanation why it stays.
    return !isWholeGroup || (group.kind == AppGroup::Kind::app && group.mainPID.has_value());
}

// The entry is looked up by the process even for a whole row, so an app is described by the guide
// entry of the process that stands for it.
PlainCardText PlainCardPresenter::make(const PlainCardInput& input)
{
    const ProcessSample& process = input.process;
    const AppGroup& group = input.group;
    const GuideEntry* entry = input.snapshot.guide.entryOf(process.id());

    PlainCardText text;
    if (group.kind == AppGroup::Kind::app)
        text.iconPath = group.bundlePath;
    text.iconIsThisComputer = group.isSystemRow();
    // A whole row keeps its own name even when there is a guide entry; a single process takes the
    // guide's name before its own.
    text.title = input.isWholeGroup ? group.name : entry != nullptr ? entry->displayName : process.name;
    text.processName = process.name;
    text.belongs = belongs(process, group);
    if (!input.trust) {
        text.trustText = tr("Checking who made it\u2026");
        text.trustTone = Tone::mute;
    } else {
        text.trustText = input.trust->line();
        // needsALook() is asked first, so a signed program that needs a look gets the warning tone
        // and not the good one.
        text.trustTone = input.trust->needsALook() ? Tone::warn : input.trust->isSigned() ? Tone::ok : Tone::mute;
    }
    text.headline =
        entry != nullptr ? entry->headline : tr("We don't have a plain-English description of this one yet.");

    // Tells the card which half to read; the fields of the other half keep their defaults.
    text.hasGuide = entry != nullptr;
    if (entry != nullptr) {
        text.whatItDoes = entry->whatItDoes;
        text.busy = busySection(input, *entry);
        text.normal = entry->normal;
    } else {
        text.facts = whatWeCanTell(input);
    }

    text.safe = safeAnswer(input, entry);
    text.readings = readings(process, group, input.isWholeGroup);
    if (offersQuit(process, group, input.isWholeGroup, text.safe.kind))
        text.quitTitle = input.isWholeGroup ? trf("Quit %@", group.name) : tr("Quit");
    return text;
}

} // namespace quorvel
