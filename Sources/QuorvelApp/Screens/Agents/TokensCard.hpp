#pragma once
// The card "Tokens today": today's total across open and closed sessions, the legend, the chart of the last
// hours and the footnote on what is counted.

#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Screens/Agents/AgentsScreenContent.hpp"

namespace quorvel {

class TextLabel;
class TokenChart;

class TokensCard : public Card {
public:
    explicit TokensCard(QWidget* parent = nullptr);

    void show(const agentsScreen::TokenCard& card);

    TextLabel* subtitle() const { return subtitle_; }
    TokenChart* chart() const { return chart_; }

private:
    TextLabel* subtitle_ = nullptr;
    TokenChart* chart_ = nullptr;
};

} // namespace quorvel
