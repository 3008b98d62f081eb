// Finding what a question is about (an open app, a live process, a guide entry) and answering about it.

#include "QuorvelCore/Ask/AskEngine.hpp"

#include "QuorvelCore/Ask/AskText.hpp"
#include "QuorvelCore/Ask/ProgramMention.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <unordered_map>

namespace quorvel {

namespace {

// Counted in characters as a reader sees them, not bytes. It applies to app names and to the words
// of the question alike.
constexpr size_t shortestName = 3;

// The words of a question as typed: runs of letters, numbers, "_", "." and "-", trimmed of "." and "-".
std::vector<std::string> questionWords(const std::string& question)
{
    std::vector<std::string> words;
    std::vector<std::string> current;
    auto finish = [&] {
        auto kept = [](const std::string& c) { return c != "." && c != "-"; };
        auto first = std::find_if(current.begin(), current.end(), kept);
        // The backward search stops at the first kept character, so a run of only dots or hyphens
        // gives an empty range and no word. "-foo." becomes "foo", while the inner dot of "v1.2."
        // stays.
        auto last = std::find_if(current.rbegin(), std::make_reverse_iterator(first), kept).base();
        std::string word;
        for (auto it = first; it < last; ++it)
            word += *it;
        if (!word.empty())
            words.push_back(std::move(word));
        current.clear();
    };
    for (const std::string& character : AskText::characters(question)) {
        if (AskText::isLetterOrNumber(character) || character == "_" || character == "." || character == "-")
            current.push_back(character);
        else
            finish();
    }
    // The last word has no separator after it, so it must be finished by hand.
    finish();
    return words;
}

// An open app whose name stands as its own words in the question; longer names are tried first.
const AppGroup* appNamedIn(const std::string& question, const std::vector<AppGroup>& apps)
{
    // The candidates point into `apps`, so sorting them leaves the snapshot's order alone and the
    // returned pointer lasts as long as that vector.
    std::vector<const AppGroup*> candidates;
    for (const AppGroup& group : apps)
        candidates.push_back(&group);
    // With "Notes" and "Notes Plus" both open, a question about "Notes Plus" must find the longer
    // name before the shorter one inside it. Names of equal length keep the snapshot's order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const AppGroup* a, const AppGroup* b) {
        return AskText::characterCount(a->name) > AskText::characterCount(b->name);
    });
    std::string lowered = AskText::lowered(question);
    for (const AppGroup* group : candidates) {
        if (group->kind != AppGroup::Kind::app || AskText::characterCount(group->name) < shortestName)
            continue;
        std::string name = AskText::lowered(group->name);
        // Both strings are lowered, so the byte offsets belong to the lowered question, and that
        // same text must go to standsAlone(). "note" inside "notebook" is rejected there.
        size_t found = lowered.find(name);
        if (found != std::string::npos && AskText::standsAlone(lowered, found, found + name.size()))
            return group;
    }
    return nullptr;
}

std::string percentOfMac(double share)
{
    return Format::percent(share, true);
}

} // namespace

// Looks for an open app first, then a live process, then a guide entry, and the first hit wins. A
// guide entry is therefore returned only when no word was accepted as the name of a process in the
// snapshot, which is what lets about() say it isn't running.
std::optional<AskEngine::Subject> AskEngine::subject(const std::string& question) const
{
    std::vector<std::string> words = questionWords(question);
    const std::string lowered = AskText::lowered(question);
    auto longEnough = [](const std::string& word) { return AskText::characterCount(word) >= shortestName; };

    if (const AppGroup* group = appNamedIn(question, snapshot_.apps))
        return OpenApp{*group};

    // A program named by an everyday word counts only when the question is about the program.
    auto namesProgram = [&](size_t index, bool running) {
        // The position is passed along with the words so that the neighbours of an everyday word
        // can be considered. Other words pass without that test.
        return !ProgramMention::isEverydayWord(words[index]) ||
               ProgramMention::isAboutProgram(lowered, words, index, running);
    };

    // Names are compared lower-cased; each is lowered once, so a long question costs its words plus the
    // names, not their product.
    std::vector<std::string> loweredWords;
    loweredWords.reserve(words.size());
    for (const std::string& word : words)
        loweredWords.push_back(AskText::lowered(word));

    // The first process of that name in the snapshot's order.
    std::unordered_map<std::string, std::pair<const ProcessSample*, const AppGroup*>> processes;
    // try_emplace leaves an existing key alone, which is what makes the first process win. The
    // pointers reach into snapshot_, and the result copies what it needs from them.
    for (const AppGroup& group : snapshot_.apps)
        for (const ProcessSample& process : group.processes)
            processes.try_emplace(AskText::lowered(process.name), &process, &group);
    // The order of words in the question decides between several running programs, not the order
    // of the snapshot.
    for (size_t index = 0; index < words.size(); ++index) {
        if (!longEnough(words[index]))
            continue;
        auto found = processes.find(loweredWords[index]);
        if (found != processes.end() && namesProgram(index, true))
            return Running{*found->second.first, *found->second.second};
    }

    // The first guide entry, in the guide's order, with a name of that spelling.
    std::unordered_map<std::string, const GuideEntry*> entries;
    for (const GuideEntry& entry : guide_->entries())
        for (const std::string& name : entry.match.names)
            entries.try_emplace(AskText::lowered(name), &entry);
    for (size_t index = 0; index < words.size(); ++index) {
        const std::string& word = words[index];
        if (!longEnough(word) || !namesProgram(index, false))
            continue;
        // The word as typed is looked up in the guide's own index first, and the lowered spelling
        // is tried only if that finds nothing. An indexed entry is filled with the typed word; one
        // found by lowered spelling is used as it stands.
        auto indexed = guide_->byName().find(word);
        if (indexed != guide_->byName().end() && !indexed->second.empty())
            return GuideName{guide_->entries()[indexed->second.front()].filling(word), word};
        if (auto found = entries.find(loweredWords[index]); found != entries.end())
            return GuideName{*found->second, word};
    }
    return std::nullopt;
}

// Takes what subject() found and hands each kind to its own answer. The last kind is fetched with
// std::get, which throws for any other, so a new kind of Subject needs its own branch before it.
AskAnswer AskEngine::about(const Subject& subject) const
{
    if (const auto* entry = std::get_if<GuideName>(&subject))
        return card(entry->entry, entry->asked, std::nullopt, tr("It isn't running right now."),
                    std::nullopt);
    if (const auto* app = std::get_if<OpenApp>(&subject))
        return openApp(app->group);
    const auto& running = std::get<Running>(subject);
    return runningProcess(running.process, running.group);
}

AskAnswer AskEngine::openApp(const AppGroup& group) const
{
    // The process that stands for the app in the guide lookup: the one with the group's main PID,
    // or else the first of the group. It stays null only for a group without processes.
    const ProcessSample* main = nullptr;
    if (group.mainPID)
        for (const ProcessSample& process : group.processes)
            if (process.pid == *group.mainPID) {
                main = &process;
                break;
            }
    if (!main && !group.processes.empty())
        main = &group.processes.front();

    std::string live = group.processes.size() == 1
                           ? trf("Right now %@ is using %@ of your Mac and %@ in one process.", group.name,
                                 percentOfMac(group.cpuShare), Format::memory(group.memory))
                           : trf("Right now %@ is using %@ of your Mac and %@ across %lld processes.",
                                 group.name, percentOfMac(group.cpuShare), Format::memory(group.memory),
                                 static_cast<long long>(group.processes.size()));

    // A guide entry describes the app only if its match isn't marked as part of something else;
    // otherwise the answer is put together from the live figures below.
    if (main) {
        auto match = snapshot_.guide.find(main->id());
        if (match != snapshot_.guide.end() && !match->second.partOf)
            return card(match->second.entry, group.name, std::nullopt, live, group.bundlePath);
    }

    AskAnswer answer;
    std::string safety;
    std::optional<SafeToQuit> kind = group.safe.kind;
    // The kind is optional, and an empty one equals none of these values, so an app of unknown
    // safety gets the careful advice to save first.
    if (kind == SafeToQuit::yes) {
        safety = tr("It's safe to quit.");
        answer.badge = AskAnswer::Badge::safe;
    } else if (kind == SafeToQuit::restarts || kind == SafeToQuit::no) {
        safety = tr("Leave it running.");
        answer.badge = AskAnswer::Badge::leaveRunning;
    } else {
        safety = trf("Save your work in %@ before you quit it.", group.name);
        answer.badge = AskAnswer::Badge::saveFirst;
    }
    answer.text = AskText::sentences({trf("%@ is an app you have open.", group.name), live, safety});
    answer.sources = {AskSource{AskSource::Now{}, trf("%@, right now", group.name), group.bundlePath}};
    return answer;
}

AskAnswer AskEngine::runningProcess(const ProcessSample& process, const AppGroup& group) const
{
    // Adds up the processes of the same name within this group, with unmeasured values as zero:
    // 10, 25 and an unmeasured one give 35. The CPU figure is a share of one core, so the sum can
    // pass 100.
    double cpu = 0;
    std::uint64_t memory = 0;
    for (const ProcessSample& same : group.processes) {
        if (same.name != process.name)
            continue;
        cpu += same.cpuOfOneCore.value_or(0);
        memory += same.memory().value_or(0);
    }
    std::string live = trf("Right now it is using %@ of one CPU core and %@.", Format::percent(cpu, true),
                           Format::memory(memory));

    // The match already stored in the snapshot is preferred; the guide is asked by name and path
    // only when the snapshot has none for this process.
    std::optional<GuideMatch> match;
    auto known = snapshot_.guide.find(process.id());
    if (known != snapshot_.guide.end())
        match = known->second;
    else
        match = guide_->match(process.name, process.path, std::optional<std::string>(), std::nullopt,
                              std::nullopt);

    if (match) {
        // The path is given only when the group is an app, so a process of another kind of group
        // gets a card without one.
        std::optional<std::string> bundlePath;
        if (group.kind == AppGroup::Kind::app)
            bundlePath = group.bundlePath;
        return card(match->entry, process.name, match->partOf, live, bundlePath);
    }
    // User ID 0 is root, so the last argument says whether the process runs as root.
    return unknown(process.name, process.path, group, live, process.uid == 0);
}

} // namespace quorvel
