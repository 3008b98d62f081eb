#pragma once
// What the overview's verdict block offers for a verdict: at most two buttons (the primary finding's fix and a
// way to look closer) and the caption under them (the fix's safety note, or a reassurance when nothing is
// wrong). Only the primary finding counts here.

#include "QuorvelApp/Design/Tone.hpp"
#include "QuorvelCore/Model/SafeToQuit.hpp"
#include "QuorvelCore/Verdict/Verdict.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct VerdictButton {
    // What a click does: open History, run the finding's fix, show the finding's app on the Apps screen,
    // open Heat & Fans, open Battery.
    enum class Target { history, fix, showInApps, heat, battery };

    std::string title;
    bool primary = false;
    Target target = Target::history;

    friend bool operator==(const VerdictButton&, const VerdictButton&) = default;
};

struct VerdictCaption {
    enum class Kind { none, safetyNote, reassurance };

    Kind kind = Kind::none;
    std::string text;
    // For a safety note: how safe the fix is, which picks its icon.
    std::optional<SafeToQuit> safety;

    friend bool operator==(const VerdictCaption&, const VerdictCaption&) = default;
};

namespace verdictBlock {

// The status symbol's tone for a state: ok, warn, bad.
Tone tone(HealthState state);
std::vector<VerdictButton> buttons(const Verdict& verdict);
VerdictCaption caption(const Verdict& verdict, bool hasData);

} // namespace verdictBlock
} // namespace quorvel
