#pragma once
// Every text of the plain-English card, worked out from the subject, its row, the trust facts known so far and
// the shown snapshot: what it is, what it does, why it is busy, whether it is safe to quit and what it uses.
// Free of Qt, so the rules are tested without widgets.

#include "QuorvelApp/Design/Tone.hpp"
#include "QuorvelCore/Guide/GuideEntry.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"
#include "QuorvelCore/Model/SafeToQuit.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Signing/TrustInfo.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct PlainCardInput {
    const ProcessSample& process;
    const AppGroup& group;
    bool isWholeGroup = false;
    std::optional<TrustInfo> trust;
    const Snapshot& snapshot;
    // The user's home folder, without a trailing slash.
    std::string home;
};

struct PlainCardText {
    struct SafeAnswer {
        std::optional<SafeToQuit> kind;
        std::string word;
        std::string text;
        friend bool operator==(const SafeAnswer&, const SafeAnswer&) = default;
    };
    struct Fact {
        std::string label;
        std::string value;
        friend bool operator==(const Fact&, const Fact&) = default;
    };
    struct Reading {
        std::string value;
        std::string unit;
        std::string caption;
        bool muted = false;
        friend bool operator==(const Reading&, const Reading&) = default;
    };
    struct BusySection {
        std::string title;
        std::string lead;
        // The normal-busy work's progress, 0 to 1, drawn under the lead.
        std::optional<double> progress;
        // Empty when a normal-busy item explains the work.
        std::vector<std::string> reasons;
        friend bool operator==(const BusySection&, const BusySection&) = default;
    };

    // Header.
    std::optional<std::string> iconPath;
    bool iconIsThisComputer = false;
    std::string title;
    std::string processName;
    std::string belongs;
    std::string trustText;
    Tone trustTone = Tone::mute;
    std::string headline;

    // With a guide entry: "What it does", the busy section and "What's normal" (empty: left out).
    bool hasGuide = false;
    std::string whatItDoes;
    BusySection busy;
    std::string normal;
    // Without one: the facts of "What we can tell".
    std::vector<Fact> facts;

    SafeAnswer safe;
    std::vector<Reading> readings;
    // The quit button's title; none: no button.
    std::optional<std::string> quitTitle;

    friend bool operator==(const PlainCardText&, const PlainCardText&) = default;
};

class PlainCardPresenter {
public:
    // Percent of one core from which the subject counts as busy.
    static constexpr double busyFrom = 25;
    // Percent of one core under which a process is idle.
    static constexpr double idleUnder = 3;

    static PlainCardText make(const PlainCardInput& input);

    // Where the process sits: "part of macOS", "part of <row>", "runs on its own" or "the app itself".
    static std::string belongs(const ProcessSample& process, const AppGroup& group);
    static PlainCardText::SafeAnswer safeAnswer(const PlainCardInput& input, const GuideEntry* entry);
    static std::vector<PlainCardText::Reading> readings(const ProcessSample& process, const AppGroup& group,
                                                        bool isWholeGroup);
    // The path with the home folder at its start written "~", only where the home folder ends at a "/".
    static std::string shortenedHome(std::string_view path, std::string_view home);
    // Whether the card offers Quit: for records the app read itself, answers "Yes." or "Save first.", and, for
    // a whole row, only a row the model can quit (an app with a main process).
    static bool offersQuit(const ProcessSample& process, const AppGroup& group, bool isWholeGroup,
                           const std::optional<SafeToQuit>& kind);
};

} // namespace quorvel
