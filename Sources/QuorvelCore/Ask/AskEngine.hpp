#pragma once
// Answers one question typed into the Ask screen, in plain words, from this machine's own data only: the
// live snapshot, the verdict, the process guide and the history store. It never guesses: a program that is
// neither running nor in the guide gets a sentence saying so, and a question that matches nothing gets a
// short help text.
//
// A value built for one question: the Ask screen makes one from its latest update and calls answer() off the
// main thread. The guide and the history store are shared and only read; the calendar must outlive the
// engine.

#include "QuorvelCore/Ask/AskAnswer.hpp"
#include "QuorvelCore/Ask/SharedVerdict.hpp"
#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Signing/TrustInfo.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {

class AskEngine {
public:
    // Code-signature facts for an executable path.
    using Trust = std::function<std::optional<TrustInfo>(const std::string& path)>;

    // A stretch of time named in a question; `from` is always before `to`, and `to` never after the moment
    // the question was asked. `words` name it in answers ("yesterday", "today around 15:00").
    struct Period {
        double from = 0;
        double to = 0;
        std::string words;
        friend bool operator==(const Period&, const Period&) = default;
    };

    // What a question is about: a live process and its row, an open app, or a guide entry with the word
    // typed for it.
    struct Running {
        ProcessSample process;
        AppGroup group;
    };
    struct OpenApp {
        AppGroup group;
    };
    struct GuideName {
        GuideEntry entry;
        std::string asked;
    };
    using Subject = std::variant<Running, OpenApp, GuideName>;

    // Without `trust`, signatures are read afresh for each path.
    AskEngine(Snapshot snapshot, SharedVerdict verdict, std::shared_ptr<const ProcessGuide> guide,
              std::shared_ptr<const HistoryStore> history, double now, const Calendar& calendar,
              Trust trust = nullptr);

    // The questions offered as chips under the question box, naming only what this machine has: the battery
    // question with a battery, and the busiest running process of the system's own that the guide explains.
    static std::vector<std::string> suggestions(const Snapshot& snapshot, const ProcessGuide& guide);
    // Ordinary words that look like program names to programName().
    static const std::set<std::string>& plainWords();

    // The answer to one question; never fails (at worst the help text).
    AskAnswer answer(const std::string& question) const;
    // The help text for a question that matches nothing: what can be asked.
    static AskAnswer helpReply();

    // Subjects and program cards.
    std::optional<Subject> subject(const std::string& question) const;
    AskAnswer about(const Subject& subject) const;
    AskAnswer card(const GuideEntry& entry, const std::string& realName,
                   const std::optional<std::string>& partOf, const std::string& live,
                   const std::optional<std::string>& bundlePath) const;
    AskAnswer unknown(const std::string& name, const std::optional<std::string>& path, const AppGroup& owner,
                      const std::string& live, bool ownedByRoot) const;
    // A word of the lowered question that looks like a program's name, after an asking word.
    static std::optional<std::string> programName(const std::string& loweredQuestion);

    // Answers about the present.
    AskAnswer memory() const;
    AskAnswer battery() const;
    AskAnswer storage() const;
    AskAnswer network() const;
    AskAnswer rightNow() const;

    // Periods and answers about the past.
    static std::optional<Period> period(const std::string& loweredQuestion, double now,
                                        const Calendar& calendar);
    AskAnswer past(const Period& period, bool heat) const;

    // "21:07": the 24-hour clock time of a moment in the calendar's zone.
    static std::string clock(double date, const Calendar& calendar);
    // "today", "yesterday", else the short weekday name ("Fri").
    static std::string day(double date, double now, const Calendar& calendar);

    const Snapshot& snapshot() const { return snapshot_; }
    const SharedVerdict& verdict() const { return verdict_; }
    double now() const { return now_; }

private:
    AskAnswer openApp(const AppGroup& group) const;
    AskAnswer runningProcess(const ProcessSample& process, const AppGroup& group) const;
    std::optional<std::string> signatureSentence(const std::optional<std::string>& path) const;

    Snapshot snapshot_;
    SharedVerdict verdict_;
    std::shared_ptr<const ProcessGuide> guide_;
    std::shared_ptr<const HistoryStore> history_;
    double now_ = 0;
    const Calendar* calendar_;
    Trust trust_;
};

} // namespace quorvel
