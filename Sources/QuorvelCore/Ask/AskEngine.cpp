#include "QuorvelCore/Ask/AskEngine.hpp"

#include "QuorvelCore/Ask/AskText.hpp"
#include "QuorvelCore/Ask/AskWords.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Signing/TrustReader.hpp"

namespace quorvel {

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

std::vector<std::string> AskEngine::suggestions()
{
    return {tr("Do I need more RAM?"), tr("What's using my battery?"), tr("What is kernel_task?"),
            tr("Why is my Mac slow?")};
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
    if (std::optional<Period> named = period(lowered, now_, *calendar_))
        return past(*named, AskWords::has(lowered, AskWords::heat()));
    if (AskWords::has(lowered, AskWords::rightNow()))
        return rightNow();

    AskAnswer unanswered;
    unanswered.isAnswer = false;
    if (std::optional<std::string> name = programName(lowered)) {
        unanswered.text =
            trf("Nothing called %@ is running, and Quorvel's process guide has no entry for it, so "
                "I won't guess what it is.",
                *name);
        return unanswered;
    }
    return helpReply();
}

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
