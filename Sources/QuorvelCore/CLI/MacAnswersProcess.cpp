// The answers about one program: what a named process or app is and what it is doing now, and whether the
// user may be asked to quit a named app.
#include "QuorvelCore/CLI/MacAnswers.hpp"

#include "QuorvelCore/CLI/AnswerText.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Grouping/Grouper.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel {

using AnswerText::oneDecimal;
using AnswerText::sameIgnoringCase;
using AnswerText::shown;

namespace {

// The pass carries guide matches keyed by process id(). The match is returned as a copy, and a
// process without one gives nullopt, which makes card() take its undescribed form.
std::optional<GuideMatch> guideMatch(const Snapshot& snapshot, const ProcessSample& process)
{
    auto found = snapshot.guide.find(process.id());
    if (found == snapshot.guide.end())
        return std::nullopt;
    return found->second;
}

// " across 3 processes." for two or more, else "." (`end` is "." or ". ").
std::string countedEnd(size_t count, std::string_view end)
{
    // One process needs no count, so the sentence just ends. The caller chooses the ending: "."
    // closes the line, ". " lets another sentence follow.
    if (count < 2)
        return std::string(end);
    return trf(" across %lld processes", static_cast<long long>(count)) + std::string(end);
}

// The name asked for, or that name with a version after it: a process runs from its executable's file, and
// "python3" runs as python3.11 on Linux.
bool isVersionOf(std::string_view processName, std::string_view query)
{
    // The name must be longer than the query, so an exact match is not a version; processesNamed()
    // tests for that separately. The length check also keeps version.front() below from reading an
    // empty view.
    if (processName.size() <= query.size() || !sameIgnoringCase(processName.substr(0, query.size()), query))
        return false;
    std::string_view version = processName.substr(query.size());
    // At most one separator is dropped. For "python3" and "python3.11" the rest is ".11", then
    // "11", which passes.
    if (version.front() == '.' || version.front() == '-' || version.front() == '_')
        version.remove_prefix(1);
    // The rest must start with a digit and hold only digits and dots, so "python3-config" is not
    // taken for a version of python3.
    return !version.empty() && version.front() >= '0' && version.front() <= '9' &&
           version.find_first_not_of("0123456789.") == std::string_view::npos;
}

// Said after the figures when they count other users' processes: "python3" on a shared machine is root's and
// other accounts' as well as the person's own.
std::string othersNote(std::size_t others, std::size_t count)
{
    // The order of the tests matters: a single process is handled before the "all of them" case,
    // which it would also satisfy. Expects others to be no larger than count.
    if (others == 0)
        return {};
    if (count == 1)
        return " " + tr("It runs as another user.");
    if (others == count)
        return " " + tr("All of them run as other users.");
    if (others == 1)
        return " " + tr("1 of them runs as another user.");
    return " " + trf("%lld of them run as other users.", static_cast<long long>(others));
}

} // namespace

// Shared by the process, app and guide-only answers. The caller passes the JSON with its own
// figures and this adds the description to it. `live` is the sentence about the present, placed
// last.
MacAnswers::Answer MacAnswers::card(const std::string& realName, const std::optional<GuideMatch>& match,
                                    const std::optional<std::string>& owner,
                                    const std::optional<std::string>& path, const std::string& live,
                                    json::Value json) const
{
    json["found"] = true;
    json["name"] = realName;
    std::vector<std::string> lines;
    // Without a guide entry the card says nothing about quitting. processAnswer() and appAnswer()
    // append that line themselves, each from what it knows.
    if (!match) {
        lines.push_back(realName);
        lines.push_back(tr("We don't have a plain-English description of this one yet."));
        if (owner)
            lines.push_back(trf("It belongs to %@.", *owner));
        if (path)
            lines.push_back(trf("It runs from %@.", *path));
        lines.push_back(live);
        json["inGuide"] = false;
        return {AnswerText::lines(lines), std::move(json)};
    }
    const GuideEntry& entry = match->entry;
    // The real name is added in brackets only when it differs from the guide's name, so the reader
    // can still find the process under the name the system shows.
    lines.push_back(entry.displayName == realName ? realName : entry.displayName + " (" + realName + ")");
    if (match->partOf)
        lines.push_back(trf("Part of %@.", *match->partOf));
    lines.push_back(entry.whatItDoes);
    // Checked here because the "Normal:" prefix would keep the line from being empty, and the
    // removal below would then miss it.
    if (!entry.normal.empty())
        lines.push_back(trf("Normal: %@", entry.normal));
    lines.push_back(trf("Safe to quit? %@. %@", Grouper::label(entry.safeToQuit), entry.quitEffect));
    lines.push_back(entry.advice);
    lines.push_back(live);
    // Guide fields may be empty, and each would leave a blank line in the card.
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });

    json["inGuide"] = true;
    json["guideEntry"] = entry.id;
    json["displayName"] = entry.displayName;
    json["whatItDoes"] = entry.whatItDoes;
    // The JSON gets the raw value of the rating, while the text above uses its label.
    json["safeToQuit"] = std::string(rawValue(entry.safeToQuit));
    json["quitEffect"] = entry.quitEffect;
    json["advice"] = entry.advice;
    return {AnswerText::lines(lines), std::move(json)};
}

std::vector<MacAnswers::Named> MacAnswers::processesNamed(std::string_view name) const
{
    // Both forms at once: another user's python3 is named from its command line, the user's own from its
    // executable's file, python3.11.
    std::vector<Named> found;
    for (const AppGroup& group : snapshot_->apps)
        for (const ProcessSample& process : group.processes)
            if (sameIgnoringCase(process.name, name) || isVersionOf(process.name, name))
                found.push_back({&process, &group});
    // The stable partition keeps the pass's order on both sides. Ownership outranks an exact name:
    // the user's python3.11 comes before root's python3, and the front element is the one
    // processAnswer() describes.
    std::stable_partition(found.begin(), found.end(), [this](const Named& named) { return named.process->uid == user_; });
    return found;
}

// Needs at least one process, which process() checks before calling. The first one supplies the
// name, guide match, path and group; CPU and memory are summed over all of them.
MacAnswers::Answer MacAnswers::processAnswer(const std::vector<Named>& named) const
{
    const ProcessSample& process = *named.front().process;
    const AppGroup& group = *named.front().group;
    std::optional<GuideMatch> match = guideMatch(*snapshot_, process);
    double cpu = 0;
    std::uint64_t memory = 0;
    std::size_t others = 0;
    for (const Named& sibling : named) {
        // Shares are of one core, so the sum can pass 100: two processes at 60 and 70 give 130%. A
        // process without a reading adds nothing.
        cpu += sibling.process->cpuOfOneCore.value_or(0);
        // Prefers the footprint, falls back to the approximate resident size, and counts 0 when
        // neither was read.
        memory += sibling.process->footprint.value_or(sibling.process->rssApprox.value_or(0));
        others += sibling.process->uid != user_ ? 1 : 0;
    }
    std::string live =
        trf("Right now: %@ of one CPU core and %@", Format::percent(cpu, true), Format::memory(memory)) +
        countedEnd(named.size(), ".") + othersNote(others, named.size());
    json::Value json = {{"running", true},
                        {"percentOfOneCore", oneDecimal(cpu)},
                        {"memoryBytes", memory},
                        {"count", named.size()},
                        {"otherUsersCount", others}};
    Answer answer = card(process.name, match, group.name, process.path, live, std::move(json));
    if (!match) {
        std::string safety;
        // Tested first, so a process running as root gets the cautious wording even when it
        // belongs to an app the user could quit.
        if (process.uid == 0 || group.kind == AppGroup::Kind::subsystem ||
            group.kind == AppGroup::Kind::macOS)
            safety = tr("Safe to quit? Not sure. Leave it running.");
        else if (group.kind == AppGroup::Kind::app)
            safety =
                trf("Safe to quit? It quits part of %@; save your work in %@ first.", group.name, group.name);
        else
            safety = tr("Safe to quit? Not sure. Quit it only if you know what it is.");
        // Added after card() has already joined its lines, so this text has to be escaped here.
        // The line feed stays outside shown(), since it is meant to break the line.
        answer.text += "\n" + shown(safety);
    }
    return answer;
}

MacAnswers::Answer MacAnswers::appAnswer(const AppGroup& group) const
{
    // Guide matches belong to processes, so one process has to speak for the app: its main
    // process, or the first in the group when that is not found. A group without processes has no
    // match.
    const ProcessSample* representative = nullptr;
    for (const ProcessSample& process : group.processes)
        if (group.mainPID && process.pid == *group.mainPID)
            representative = &process;
    if (!representative && !group.processes.empty())
        representative = &group.processes.front();
    std::optional<GuideMatch> match =
        representative ? guideMatch(*snapshot_, *representative) : std::optional<GuideMatch>{};

    // The share here is of the whole machine, whereas processAnswer() gives shares of one core, so
    // the two percentages cannot be compared directly.
    std::string live = trf("Right now: %@ of your Mac and %@", Format::percent(group.cpuShare, true),
                           Format::memory(group.memory)) +
                       countedEnd(group.processes.size(), ". ") + group.doing;
    json::Value json = {{"running", true},
                        {"percentOfMac", oneDecimal(group.cpuShare)},
                        {"memoryBytes", group.memory},
                        {"count", group.processes.size()}};
    // No owner is passed, because the group is itself the app and would be said to belong to
    // itself.
    Answer answer = card(group.name, match, std::nullopt, group.bundlePath, live, std::move(json));
    // A guide entry brings its own advice on quitting; without one the group's own label is used.
    if (!match)
        answer.text += "\n" + shown(trf("Safe to quit? %@.", group.safe.label));
    return answer;
}

MacAnswers::Answer MacAnswers::process(std::string_view name) const
{
    std::string query(AnswerText::trimmedName(name));
    // A name of nothing but spaces or tabs ends here with a usage hint, before any search.
    if (query.empty())
        return {tr("Say which process, for example: quorvel process mds_stores"), {{"found", false}}};

    // A process of that name is the answer, unless it is an app's main process and the app has the same
    // name: then the question is about the app.
    std::vector<Named> named = processesNamed(query);
    // Looks at the first match only. A helper that shares the app's name without being its main
    // process is still answered as a process.
    if (!named.empty()) {
        const auto [process, group] = named.front();
        bool isTheApp = group->kind == AppGroup::Kind::app && group->mainPID &&
                        *group->mainPID == process->pid && sameIgnoringCase(group->name, query);
        if (!isTheApp)
            return processAnswer(named);
    }
    // Reached when no process answered the question, so an app whose processes are all named
    // differently is still found by its own name.
    for (const AppGroup& group : snapshot_->apps)
        if (sameIgnoringCase(group.name, query))
            return appAnswer(group);

    // Last resort for a program that is not running. The name leads to a list of indexes into the
    // guide's entries, of which the first is used, filled in with the name asked for.
    auto listed = guide_->byName().find(query);
    if (listed != guide_->byName().end() && !listed->second.empty()) {
        GuideMatch match{guide_->entries()[listed->second.front()].filling(query), GuideMatch::Via::name,
                         std::nullopt};
        // The JSON will say found but not running: card() sets "found" for a guide entry too.
        return card(query, match, std::nullopt, std::nullopt, tr("It isn't running right now."),
                    {{"running", false}});
    }
    // This text does not pass through lines(), so the typed name is escaped here before it reaches
    // the terminal.
    return {trf("Nothing called %@ is running, and the guide has no entry with that name.", shown(query)),
            {{"found", false}}};
}

// Decides whether the question may be put and quits nothing itself. It compares group names, not
// process names, and the first group that matches settles the result.
MacAnswers::QuitCheck MacAnswers::quitCheck(std::string_view name) const
{
    std::string_view query = AnswerText::trimmedName(name);
    for (const AppGroup& group : snapshot_->apps) {
        if (!sameIgnoringCase(group.name, query))
            continue;
        // A stray program (no app home) is most often something the user started from a terminal on
        // Linux, not a piece of the system, so it is refused without calling it part of the system.
        if (group.kind == AppGroup::Kind::unknown)
            return QuitCheck::refused(
                trf("Quorvel doesn't know which app %@ belongs to, so it doesn't offer to quit it.",
                    shown(group.name)));
        // A missing main process refuses even a group of the app kind, so canAsk implies that the
        // snapshot holds a main process id for the app.
        if (group.kind != AppGroup::Kind::app || !group.mainPID)
            return QuitCheck::refused(trf(
                "%@ is part of macOS, not an app you opened. Quorvel doesn't offer to quit it.", shown(group.name)));
        // Both ratings refuse, each with its own reason. Any other rating passes on to the
        // question.
        if (group.safe.kind == SafeToQuit::restarts)
            return QuitCheck::refused(trf("Quitting %@ wouldn't help: macOS starts it again.", shown(group.name)));
        if (group.safe.kind == SafeToQuit::no)
            return QuitCheck::refused(
                trf("Quorvel doesn't offer to quit %@: quitting it breaks things.", shown(group.name)));
        // Returns the snapshot's spelling, not the typed one: asking for "safari" gives "Safari"
        // when the group is written that way.
        return QuitCheck::canAsk(group.name);
    }
    return QuitCheck::refused(trf("No app called %@ is running.", shown(query)));
}

} // namespace quorvel
