/*
 * Takes a question through a chain of hand-offs: the engine runs in the background, its answer is
 * posted back to the main thread, and a second background job may then reword it. Only main-thread
 * code touches the messages and the busy flag; the background jobs carry copies and a weak handle
 * to the conversation, never the conversation itself. While the conversation lives, both the plain
 * and the reworded path end in the same finishing step, which swaps the thinking message for the
 * answer and lets the next question in.
 */
#include "QuorvelCore/Ask/AskChat.hpp"

#include "Platform/Dispatch/MainExecutor.hpp"
#include "QuorvelCore/Ask/AnswerValidator.hpp"
#include "QuorvelCore/Ask/AskEngine.hpp"
#include "QuorvelCore/Ask/AskText.hpp"
#include "QuorvelCore/Ask/SharedVerdict.hpp"

#include <exception>
#include <iostream>
#include <mutex>

namespace quorvel {

// The rewording raced against the time limit. The first of the two results decides; the conversation hears
// of it only once the rewriter has ended as well, because a rewriter cannot be stopped half-way and the
// question is not done while it still runs.
struct AskChat::Race {
    // Guards the fields below: the rewriter's thread and the timer's thread may settle at the same
    // moment.
    std::mutex mutex;
    bool decided = false;
    std::optional<std::string> candidate;
    bool rewriterEnded = false;
    bool reported = false;
    std::function<void(std::optional<std::string>)> onSettled;

    void rewriterGave(std::optional<std::string> rewording) { settle(std::move(rewording), true); }
    void timeRanOut() { settle(std::nullopt, false); }

private:
    void settle(std::optional<std::string> result, bool fromRewriter)
    {
        // Both are filled under the lock but used after it is released, so the callback never runs
        // with the mutex held.
        std::function<void(std::optional<std::string>)> report;
        std::optional<std::string> settled;
        {
            std::lock_guard lock(mutex);
            if (!decided) {
                decided = true;
                candidate = std::move(result);
            }
            // With the limit at 8 seconds and a rewriter that takes 11, the timer decides on no
            // rewording and returns here; at 11 the late text is ignored, but its arrival triggers
            // the report. A rewriter that takes 3 seconds decides and reports at once, and the
            // timer later stops at the reported flag.
            rewriterEnded = rewriterEnded || fromRewriter;
            if (!rewriterEnded || reported)
                return;
            reported = true;
            report = std::move(onSettled);
            settled = std::move(candidate);
        }
        report(std::move(settled));
    }
};

// The conversation holds the only lasting strong reference to alive_, so weak handles expire with
// it.
AskChat::AskChat(Services services) : services_(std::move(services)), alive_(std::make_shared<AskChat*>(this))
{
    if (!services_.background)
        services_.background = [](std::function<void()> work) { work(); };
    if (!services_.engine) {
        // Copied to a local so that the engine captures the calendar and not this object, which
        // may be gone when it runs.
        const Calendar* calendar = services_.calendar;
        services_.engine = [calendar](const Inputs& inputs, double now, const std::string& question) {
            return engineAnswer(inputs, now, *calendar, question);
        };
    }
}

AskChat::~AskChat() = default;

void AskChat::ask(const std::string& text, const Inputs& inputs)
{
    std::string question = AskText::trimmed(text);
    if (question.empty() || busy_ || !inputs.snapshot || !inputs.verdict)
        return;

    messages_.push_back({Uuid::random(), Message::Question{question}});
    Uuid thinking = Uuid::random();
    messages_.push_back({thinking, Message::Thinking{}});
    busy_ = true;
    // Told only after both messages and the busy flag are set, so observers never see a question
    // without its thinking message.
    changed();

    // The engine works over the inputs captured now; the main thread never waits for it.
    double now = services_.clock->now();
    services_.background([engine = services_.engine, inputs, now, question, thinking, main = services_.main,
                          alive = std::weak_ptr<AskChat*>(alive_)] {
        AskAnswer answer;
        try {
            answer = engine(inputs, now, question);
        } catch (const std::exception& error) {
            // Only memory running out gets here; the person still gets a reply and can ask again.
            std::cerr << "Quorvel: answering a question failed: " << error.what() << "\n";
            // The help reply is marked as no answer, so shouldReword turns it away and it is shown
            // as it stands.
            answer = AskEngine::helpReply();
        }
        // The weak handle is locked on the main thread, where the conversation is also destroyed.
        // Locking keeps only the stored pointer alive, not the conversation, so doing it on
        // another thread would not protect the call.
        main->post([alive, thinking, question, answer = std::move(answer)]() mutable {
            if (auto chat = alive.lock())
                (*chat)->answered(thinking, question, std::move(answer));
        });
    });
}

void AskChat::answered(const Uuid& thinking, const std::string& question, AskAnswer answer)
{
    if (shouldReword(answer))
        reword(thinking, question, std::move(answer));
    else
        finish(thinking, std::move(answer), std::nullopt);
}

bool AskChat::shouldReword(const AskAnswer& answer) const
{
    // Only plain English is reworded, and never the help text or a "nothing called" reply.
    return services_.language == "en" && answer.isAnswer && rewriterAvailable();
}

void AskChat::reword(const Uuid& thinking, const std::string& question, AskAnswer answer)
{
    auto race = std::make_shared<Race>();
    // Copied before the answer is moved into the callback below; the rewriter needs the text while
    // the callback keeps the whole answer.
    std::string facts = answer.text;
    // Must be set before either contestant starts: a background runner that works in place settles
    // the race before reword returns.
    race->onSettled = [main = services_.main, alive = std::weak_ptr<AskChat*>(alive_), thinking,
                       answer = std::move(answer)](std::optional<std::string> candidate) {
        main->post([alive, thinking, answer, candidate = std::move(candidate)]() mutable {
            if (auto chat = alive.lock())
                (*chat)->finish(thinking, std::move(answer), std::move(candidate));
        });
    };
    services_.background([rewriter = services_.rewriter, question, facts = std::move(facts), race] {
        std::optional<std::string> rewording;
        try {
            rewording = rewriter->reword(question, facts);
        } catch (const std::exception& error) {
            std::cerr << "Quorvel: on-device rewording failed: " << error.what() << "\n";
        }
        // Reached after a failure too, with no rewording. Without this call the race would never
        // report and the conversation would stay busy.
        race->rewriterGave(std::move(rewording));
    });
    services_.after(rewordingLimit, [race] { race->timeRanOut(); });
}

void AskChat::finish(const Uuid& thinking, AskAnswer answer, std::optional<std::string> candidate)
{
    // The facts the rewording is held to are the engine's text alone.
    if (candidate && !AnswerValidator::accepts(*candidate, answer.text))
        candidate.reset();
    // The message is found by id and replaced where it stands, so its row keeps its identity in
    // lists.
    for (Message& message : messages_)
        if (message.id == thinking && std::holds_alternative<Message::Thinking>(message.body)) {
            message.body = Message::Answer{std::move(answer), std::move(candidate)};
            break;
        }
    busy_ = false;
    changed();
}

bool AskChat::startOver()
{
    // Clearing now would remove the thinking message that finish has yet to replace. An already
    // empty conversation still returns true, but observers are not told.
    if (busy_)
        return false;
    if (!messages_.empty()) {
        messages_.clear();
        changed();
    }
    return true;
}

bool AskChat::rewriterAvailable() const
{
    return services_.rewriter && services_.rewriter->isAvailable();
}

std::uint64_t AskChat::observe(std::function<void()> observer)
{
    // Tokens only grow and are not reused, and the map is ordered by them, so observers are told
    // in the order they registered.
    std::uint64_t token = nextObserver_++;
    observers_.emplace(token, std::move(observer));
    return token;
}

void AskChat::stopObserving(std::uint64_t token)
{
    observers_.erase(token);
}

void AskChat::changed()
{
    // An observer may stop observing, or make another stop, while it is told: each is looked up afresh.
    std::vector<std::uint64_t> tokens;
    for (const auto& [token, observer] : observers_)
        tokens.push_back(token);
    for (std::uint64_t token : tokens)
        if (auto found = observers_.find(token); found != observers_.end()) {
            // A copy, because an observer that stops observing erases its own entry and would
            // otherwise destroy the function while it runs.
            std::function<void()> observer = found->second;
            observer();
        }
}

AskAnswer AskChat::engineAnswer(const Inputs& inputs, double now, const Calendar& calendar,
                                const std::string& question)
{
    // The snapshot and verdict are dereferenced unchecked: ask turns away inputs lacking either,
    // and any other caller must do the same. A null guide or history is fine.
    AskEngine engine(*inputs.snapshot, SharedVerdict::from(*inputs.verdict, *inputs.snapshot), inputs.guide,
                     inputs.history, now, calendar);
    return engine.answer(question);
}

} // namespace quorvel
