#pragma once
// The one conversation of the Ask screen: the questions asked and their answers, oldest first, and whether an
// answer is being worked out. One question at a time: it is answered off the main thread by the Ask engine
// over the sampling pass that was newest when it was asked; where a rewriter is available and the app speaks
// plain English, the answer's text is reworded, raced against an 8-second limit, and the rewording is kept
// only when AnswerValidator accepts it. Nothing of the conversation is stored.
//
// Main thread only, apart from the engine, the rewriter and the time limit, which run where the services put
// them. The services (main executor, background runner, time limit) must outlive the conversation; work still
// under way when it is destroyed finds it gone and does nothing.

#include "QuorvelCore/Ask/AnswerRewriter.hpp"
#include "QuorvelCore/Ask/AskAnswer.hpp"
#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Verdict/Verdict.hpp"
#include "QuorvelShared/Uuid.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {

class MainExecutor;

class AskChat {
public:
    // Seconds a rewording may take before the engine's own text is shown.
    static constexpr double rewordingLimit = 8;

    struct Message {
        // The question as asked, trimmed of white space and line breaks at both ends.
        struct Question {
            std::string text;
            friend bool operator==(const Question&, const Question&) = default;
        };
        // The engine's answer and, when one was accepted, the rewording of its text.
        struct Answer {
            AskAnswer answer;
            std::optional<std::string> reworded;
            // The main text shown: the rewording when there is one, else the engine's text. Badge, chart and
            // sources are always the engine's.
            const std::string& shownText() const { return reworded ? *reworded : answer.text; }
            friend bool operator==(const Answer&, const Answer&) = default;
        };
        // Stands in for the answer while it is worked out; later replaced in place by it.
        struct Thinking {
            friend bool operator==(const Thinking&, const Thinking&) = default;
        };
        using Body = std::variant<Question, Answer, Thinking>;

        // A new random id per message, never changed: lists key their rows by it.
        Uuid id;
        Body body;

        friend bool operator==(const Message&, const Message&) = default;
    };

    // What a question is answered from, captured when it is accepted, so later passes do not change the
    // answer. The snapshot and verdict are those of the newest sampling pass; the snapshot is null before the
    // first pass. The history store is null while history is off.
    struct Inputs {
        std::shared_ptr<const Snapshot> snapshot;
        std::shared_ptr<const Verdict> verdict;
        std::shared_ptr<const ProcessGuide> guide;
        std::shared_ptr<const HistoryStore> history;
    };

    // Answers one question from its inputs at the wall-clock moment `now`; called off the main thread.
    using Engine = std::function<AskAnswer(const Inputs& inputs, double now, const std::string& question)>;

    struct Services {
        // Runs work on the main thread, after what was posted before it.
        MainExecutor* main = nullptr;
        // Runs work off the main thread at the priority of work a person waits for: the engine, the rewriter.
        // In place when not given.
        std::function<void(std::function<void()>)> background;
        // Runs `work` on any thread once `seconds` have passed: the rewording's time limit.
        std::function<void(double seconds, std::function<void()> work)> after;
        // The wall clock of "now" in answers, and the calendar days and hours are counted in.
        const Clock* clock = &SystemClock::shared();
        const Calendar* calendar = &LocalCalendar::shared();
        // Null, or unavailable, when nothing can reword answers.
        std::shared_ptr<AnswerRewriter> rewriter;
        // The app's first preferred localization; rewording is tried only when it is exactly "en".
        std::string language = "en";
        // The Ask engine over `calendar` when not given.
        Engine engine;
    };

    explicit AskChat(Services services);
    ~AskChat();
    AskChat(const AskChat&) = delete;
    AskChat& operator=(const AskChat&) = delete;

    const std::vector<Message>& messages() const { return messages_; }
    // True from the moment a question is accepted until its answer is in place.
    bool isBusy() const { return busy_; }

    // Asks one question. Ignored without a trace when the text is blank once trimmed, while an answer is
    // being worked out (there is no queue) and before the first sampling pass. Otherwise the question and a
    // thinking message are appended and the answer replaces the thinking message later; returns at once.
    void ask(const std::string& text, const Inputs& inputs);

    // "New Chat": empties the conversation. Does nothing while an answer is being worked out; returns whether
    // it emptied it.
    bool startOver();

    // Whether answers may be reworded on this machine at all (a model is there); the language is not looked
    // at here.
    bool rewriterAvailable() const;

    // `observer` runs on the main thread after every change of the messages or the busy flag.
    std::uint64_t observe(std::function<void()> observer);
    void stopObserving(std::uint64_t token);

    // The Ask engine's answer over `inputs`, in `calendar`'s days and hours; the engine reads code-signing
    // trust itself.
    static AskAnswer engineAnswer(const Inputs& inputs, double now, const Calendar& calendar,
                                  const std::string& question);

private:
    struct Race;

    void answered(const Uuid& thinking, const std::string& question, AskAnswer answer);
    void reword(const Uuid& thinking, const std::string& question, AskAnswer answer);
    void finish(const Uuid& thinking, AskAnswer answer, std::optional<std::string> candidate);
    bool shouldReword(const AskAnswer& answer) const;
    void changed();

    Services services_;
    std::vector<Message> messages_;
    bool busy_ = false;
    // Work handed elsewhere holds this weakly and finds the conversation gone once it was destroyed.
    std::shared_ptr<AskChat*> alive_;
    std::map<std::uint64_t, std::function<void()>> observers_;
    std::uint64_t nextObserver_ = 1;
};

} // namespace quorvel
