#pragma once
// The card "Plan limits": a switch (off by default, kept in the settings) that shows, per Codex usage window,
// how much of the plan's allowance is used and when it resets, and a line saying Claude Code keeps no such
// record here. Only what the agents wrote on this computer is shown; nothing is asked of any server.

#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Screens/Agents/AgentsScreenContent.hpp"

#include <functional>

class QVBoxLayout;

namespace quorvel {

class TextLabel;
class ToggleSwitch;

class LimitsCard : public Card {
public:
    // `onSwitch` runs with the new position when the person flips the switch.
    LimitsCard(bool showLimits, std::function<void(bool)> onSwitch, QWidget* parent = nullptr);

    // Shows the rows for `limits` (when the switch is on) as of `now`.
    void show(const std::optional<CodexLimits>& limits, double now, const std::function<std::string(double)>& shortTime);

    bool showsLimits() const;
    ToggleSwitch* toggle() const { return toggle_; }
    TextLabel* footnote() const { return footnote_; }
    // The rows shown under the header, as their texts: a limit row as "title|used|reset|bar value|orange"
    // ("orange" or "blue"), a line as its text.
    const std::vector<std::string>& shownLines() const { return lines_; }

private:
    void rebuild();
    QWidget* limitRow(const agentsScreen::LimitRow& row);
    QWidget* agentLine(AgentKind kind, const std::string& text, bool wraps);

    ToggleSwitch* toggle_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsColumn_ = nullptr;
    TextLabel* footnote_ = nullptr;
    std::vector<std::string> lines_;
    std::function<void(bool)> onSwitch_;
    // What the last show() was given: the switch redraws the rows from it at once.
    std::optional<CodexLimits> limits_;
    double now_ = 0;
    std::function<std::string(double)> shortTime_;
};

} // namespace quorvel
