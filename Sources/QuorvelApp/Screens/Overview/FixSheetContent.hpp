#pragma once
// What the fix sheet says about a fix session: watching or finished, its title and detail, the before → now
// rows, which buttons it offers, and how full the progress ring is.

#include "QuorvelCore/Alerts/FixSession.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct FixSheetRow {
    std::string label;
    std::string before;
    // None while nothing was measured yet ("…" is drawn).
    std::optional<std::string> now;

    friend bool operator==(const FixSheetRow&, const FixSheetRow&) = default;

    // "Whole Mac: was 62%, now 12%", or without "now" when there is no now value.
    std::string accessibilityLabel() const;
};

struct FixSheetContent {
    enum class Symbol { ring, improved, unchanged };

    bool finished = false;
    Symbol symbol = Symbol::ring;
    std::string title;
    std::string detail;
    std::vector<FixSheetRow> rows;
    std::optional<std::string> note;
    // Undo is offered only when the quit app can be opened again.
    bool offersUndo = false;
    std::string undoHelp;
    // "Stop Watching" while watching, "Done" once finished (drawn as the primary button).
    std::string finishTitle;

    static FixSheetContent make(const FixSession& session);

    // Fan speed: "Off" below 100 rpm, else to the nearest hundred with grouping, then " rpm".
    static std::string rpm(double speed);
    // How full the ring is at the session's newest update, 0 to 1.
    static double progress(const FixSession& session);
    // The ring never runs backwards: once a watch is extended its span grows, and the ring holds what it
    // already showed instead of dropping back.
    static double shownProgress(std::optional<double> shown, double progress);
};

} // namespace quorvel
