/*
 * Routes a question to the method that answers it, by trying a fixed series of tests in which the
 * first match wins. Named programs and apps come first, then the topics, then a named period, then
 * the present moment. What matches nothing ends in a reply marked as no answer, which tells
 * callers not to treat the text as facts. The suggested questions are built separately, from a
 * snapshot and guide passed in.
 */
#include "QuorvelCore/Ask/AskEngine.hpp"

#include "QuorvelCore/Ask/AskText.hpp"
#include "QuorvelCore/Ask/AskWords.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Signing/TrustReader.hpp"

#include <algorithm>
#include <cctype>

namespace quorvel {

// A missing guide becomes the empty one, so other methods can use guide_ without a null check. A
// missing history stays null, and past tests for it.
AskEngine::AskEngine(Snapshot snapshot, SharedVerdict verdict, std::shared_ptr<const ProcessGuide> guide,
                     std::shared_ptr<const HistoryStore> history, double now, const Calendar& calendar,
                     Trust trust)
    : snapshot_(std::move(snapshot)), verdict_(std::move(verdict)),
      guide_(guide ? std::move(guide) : ProcessGuide::empty()), history_(std::move(history)), now_(now),
      calendar_(&calendar), trust_(std::move(trust))
{
    if (!trust_)
        trust_ = [](const std::string& path) -> std::optional<TrustInfo> { return TrustReader::read(path); };
}

namespace {

// A name the question parser takes whole: a kernel thread's "kworker/0:1" is not.
bool plainName(const std::string& name)
{
    // The characters are taken as unsigned because isalnum is undefined for negative values, which
    // bytes outside ASCII can be.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.';
    });
}

// The busiest running process of the system's own that the guide explains; absent when none runs.
std::optional<std::string> systemProcessToAsk(const Snapshot& snapshot, const ProcessGuide& guide)
{
    std::vector<ProcessSample> processes = snapshot.allProcesses();
    // A process without a CPU reading counts as 0. The stable sort keeps the snapshot's order
    // among equals, so the same snapshot gives the same suggestion.
    std::stable_sort(processes.begin(), processes.end(), [](const ProcessSample& a, const ProcessSample& b) {
        return a.cpuOfOneCore.value_or(0) > b.cpuOfOneCore.value_or(0);
    });
    for (const ProcessSample& process : processes) {
        if (!plainName(process.name))
            continue;
        std::optional<GuideMatch> match =
            guide.match(process.name, process.path, std::optional<std::string>(), std::nullopt, std::nullopt);
        // The list is sorted, so the first match is the busiest one; a busier process with an
        // unusable name has already been passed over.
        if (match && match->entry.maker == GuideEntry::Maker::apple)
            return process.name;
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string> AskEngine::suggestions(const Snapshot& snapshot, const ProcessGuide& guide)
{
    // Yields two to four questions: the first and last are unconditional, the middle two depend on
    // the machine.
    std::vector<std::string> made{tr("Do I need more RAM?")};
    if (snapshot.system.battery)
        made.push_back(tr("What's using my battery?"));
    if (std::optional<std::string> name = systemProcessToAsk(snapshot, guide))
        made.push_back(trf("What is %@?", *name));
    made.push_back(tr("Why is my Mac slow?"));
    return made;
}

AskAnswer AskEngine::answer(const std::string& question) const
{
    // Subjects come before any keyword, so "Is Safari slow?" is about Safari, not about right now.
    std::string lowered = AskText::lowered(question);
    if (std::optional<Subject> found = subject(question))
        return about(*found);
    if (AskWords::has(lowered, AskWords::memory()))
        return memory();
    if (AskWords::has(lowered, AskWords::battery()))
        return battery();
    if (AskWords::has(lowered, AskWords::storage()))
        return storage();
    if (AskWords::has(lowered, AskWords::network()))
        return network();
    // Tested after the topics, so a question naming both memory and a past day gets the present
    // memory answer. Heat words only choose the chart here; without a period they lead nowhere by
    // themselves.
    if (std::optional<Period> named = period(lowered, now_, *calendar_))
        return past(*named, AskWords::has(lowered, AskWords::heat()));
    if (AskWords::has(lowered, AskWords::rightNow()))
        return rightNow();

    AskAnswer unanswered;
    unanswered.isAnswer = false;
    // The name is taken from the lowered question, so the reply quotes it in lower case however it
    // was typed.
    if (std::optional<std::string> name = programName(lowered)) {
        unanswered.text =
            trf("Nothing called %@ is running, and Quorvel's process guide has no entry for it, so "
                "I won't guess what it is.",
                *name);
        return unanswered;
    }
    return helpReply();
}

// Needs no engine, so AskChat can also fall back on it when building or running one has thrown.
AskAnswer AskEngine::helpReply()
{
    AskAnswer help;
    help.isAnswer = false;
    help.text = tr("I can answer from this Mac's own data: what is slowing it down, what a process is and "
                   "whether it's safe to quit, memory, battery, storage, and what happened earlier. Try "
                   "one of the questions below.");
    return help;
}

} // namespace quorvel
