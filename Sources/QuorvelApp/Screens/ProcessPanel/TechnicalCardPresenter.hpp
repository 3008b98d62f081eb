#pragma once
// Every text of the technical card: the subtitle, the identity rows, the estimate note, the rows of where the
// program came from (its package and origin, its package's checksums, its sandbox), the command line, the
// counts and the state of the action bar, from the process record, its row, the details read for exactly this
// process (or none yet) and the shown snapshot. Free of Qt.

#include "QuorvelApp/Design/Tone.hpp"
#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/ProcessDetails/ProcessDetails.hpp"
#include "QuorvelCore/Signing/TrustInfo.hpp"

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

// How clock times and dates read in the user's locale.
struct TimeTexts {
    // The time of day in the short time style ("9:41 AM").
    std::function<std::string(double unixSeconds)> time;
    // The abbreviated date with the short time ("Dec 15, 2026, 9:41 AM").
    std::function<std::string(double unixSeconds)> dateAndTime;

    // The display locale's forms in the machine's time zone.
    static TimeTexts local();
};

struct TechnicalCardInput {
    const ProcessSample& process;
    const AppGroup& group;
    // Only the details read for this very process.
    const ProcessDetails* details = nullptr;
    const Snapshot& snapshot;
    bool paused = false;
    // "you", the account name or the number, as the user-name cache answers.
    std::string userName;
    // Wall-clock seconds now, for the running time and the day of "Started".
    double now = 0;
    const Calendar& calendar;
    const TimeTexts& times;
};

struct TechnicalCardText {
    struct Word {
        std::string text;
        Tone tone = Tone::mute;
        // Hover help; empty for none.
        std::string help;
        friend bool operator==(const Word&, const Word&) = default;
    };
    // A value with a quieter suffix: the parent's pid, the peak memory.
    struct Value {
        std::string main;
        std::string suffix;
        friend bool operator==(const Value&, const Value&) = default;
    };

    std::string name;
    std::string subtitle;
    std::optional<std::string> iconPath;

    std::string pid;
    Value parent;
    // True when the parent's own name is known; its pid is then the suffix.
    bool parentNamed = false;
    std::string user;
    std::string started;
    std::string cpuTime;
    std::string cpu;
    std::string threads;
    Value memory;
    std::string energy;
    // For records of the ps fallback only.
    std::optional<std::string> estimateNote;

    // While the details are not read: no origin rows, "Checking its package…". The rows say what Linux knows
    // of the same trust facts the plain card sums up, so the two never disagree.
    bool originKnown = false;
    std::string package;
    std::string origin;
    Word checksums;
    std::string sandbox;

    std::string commandLine;
    std::string openFiles;
    std::string connections;

    bool actionsEnabled = false;
    std::string suspendTitle;

    friend bool operator==(const TechnicalCardText&, const TechnicalCardText&) = default;
};

class TechnicalCardPresenter {
public:
    static TechnicalCardText make(const TechnicalCardInput& input);

    static std::string subtitle(const TechnicalCardInput& input);
    // Minutes and seconds below an hour ("59:59"), else hours, minutes and seconds ("1:00:00"); fractions
    // dropped. A value that is not a finite, non-negative number reads "–".
    static std::string clock(double seconds);
    // "Today 9:41 AM", "Yesterday 9:41 AM", or the abbreviated date with the time.
    static std::string startedText(double started, double now, const Calendar& calendar, const TimeTexts& times);
    // The package (or sandboxed app) the program is installed as: "coreutils", "org.mozilla.firefox"; "None"
    // for a program no package installed.
    static std::string package(const TrustInfo& trust);
    // Where it came from: the distribution ("Debian"), "Flatpak" or "Snap"; for other programs, that no package
    // manager installed them ("Not from a package", as the plain card says).
    static std::string origin(const TrustInfo& trust);
    // Whether the running code still matches the checksums its package recorded at installation.
    static TechnicalCardText::Word checksums(const TrustInfo& trust, const std::optional<bool>& matches);
    static std::string sandbox(const ProcessDetails& details);
    static TechnicalCardText::Value memory(const ProcessSample& process);
    // The parent's name (and its pid as the suffix) when it is among the snapshot's processes, else its pid,
    // or "–" for none.
    static TechnicalCardText::Value parent(const ProcessSample& process, const Snapshot& snapshot, bool* named);
    // The masked command line when read, else the executable path, else a sentence saying there is none.
    static std::string commandLine(const ProcessSample& process, const ProcessDetails* details);
};

} // namespace quorvel
