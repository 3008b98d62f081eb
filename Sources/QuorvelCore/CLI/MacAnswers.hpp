#pragma once
// Fixed-form answers about this machine for the command line and for AI apps, each given twice: as plain
// text for a terminal and as a JSON dictionary for programs. One record holds the sampling pass the answers
// describe, the verdict in plain words and the process guide; every answer is a pure function of it, except
// `history`, which reads the history store it is given.

#include "QuorvelCore/Ask/SharedVerdict.hpp"
#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Model/RawValue.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Verdict/Verdict.hpp"
#include "QuorvelShared/Json.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class MacAnswers {
public:
    struct Answer {
        std::string text;
        json::Value json = json::Value::object();
    };

    enum class Sort { cpu, memory };

    // Whether a named app may be put to the user in a quit question.
    struct QuitCheck {
        enum class Kind { canAsk, refused };
        Kind kind = Kind::refused;
        // canAsk: the app's name as the snapshot writes it. refused: the sentence to show.
        std::string text;

        static QuitCheck canAsk(std::string name) { return {Kind::canAsk, std::move(name)}; }
        static QuitCheck refused(std::string sentence) { return {Kind::refused, std::move(sentence)}; }
        friend bool operator==(const QuitCheck&, const QuitCheck&) = default;
    };

    // `shared` is the running app's verdict when there is one (already checked to come from the app);
    // without it the verdict of this one pass stands in.
    MacAnswers(Snapshot snapshot, const Verdict& verdict, std::optional<SharedVerdict> shared,
               std::shared_ptr<const ProcessGuide> guide);
    // The same over a pass the caller keeps, which is then not copied for every answer.
    MacAnswers(std::shared_ptr<const Snapshot> snapshot, const Verdict& verdict,
               std::optional<SharedVerdict> shared, std::shared_ptr<const ProcessGuide> guide);

    const Snapshot& snapshot() const { return *snapshot_; }
    // The same answers with listening ports read after the pass, which `ports` then lists; the pass itself
    // stays shared, so a ports answer over a large pass copies none of it.
    MacAnswers withPorts(std::vector<ListeningPort> ports) const;
    // The user asking, whose own processes come first in `process`; the running program's user unless set.
    void setUser(std::uint32_t uid) { user_ = uid; }
    const SharedVerdict& verdict() const { return verdict_; }
    bool fromApp() const { return fromApp_; }

    Answer status() const;
    Answer why() const;
    Answer top(int limit, Sort sort) const;
    Answer ports(std::string_view home) const;
    Answer process(std::string_view name) const;
    QuitCheck quitCheck(std::string_view name) const;
    // What stood out over the last `hours` (kept within 1 and 168) before `now`, times written in
    // `timeZone`. No store: the answer says there is no history yet.
    static Answer history(const HistoryStore* store, int hours, double now, std::string_view timeZone);
    // The same with the zone asked for only when an incident's time is written: finding the machine's zone
    // loads the time zone rules, which an answer without incidents never needs.
    static Answer history(const HistoryStore* store, int hours, double now,
                          const std::function<std::string()>& timeZone);

    // "Quorvel isn't open, so this is from a look of a few seconds. ..."
    static std::string watchNote();

private:
    Answer card(const std::string& realName, const std::optional<GuideMatch>& match,
                const std::optional<std::string>& owner, const std::optional<std::string>& path,
                const std::string& live, json::Value json) const;
    struct Named {
        const ProcessSample* process;
        const AppGroup* group;
    };
    // Every process of the pass with this name or a version of it (python3.11 for python3), the user's own
    // first, each side in the pass's order.
    std::vector<Named> processesNamed(std::string_view name) const;
    Answer processAnswer(const std::vector<Named>& named) const;
    Answer appAnswer(const AppGroup& group) const;

    std::shared_ptr<const Snapshot> snapshot_;
    // Ports read after the pass; absent: the pass's own.
    std::shared_ptr<const std::vector<ListeningPort>> ports_;
    SharedVerdict verdict_;
    bool fromApp_ = false;
    std::shared_ptr<const ProcessGuide> guide_;
    std::uint32_t user_;
};

template <> struct RawValues<MacAnswers::Sort> {
    static constexpr std::array<std::pair<MacAnswers::Sort, std::string_view>, 2> table{{
        {MacAnswers::Sort::cpu, "cpu"},
        {MacAnswers::Sort::memory, "memory"},
    }};
};

} // namespace quorvel
