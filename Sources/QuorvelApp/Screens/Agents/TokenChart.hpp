#pragma once
// The token card's chart: one column per hour shown, Claude Code's tokens in blue stacked on Codex's in grey,
// the hour under each bar ("Now" for the current one), and behind the bars two labelled grid lines at the
// full and the half scale. Each column has its own hover text and accessible name.

#include "QuorvelApp/Screens/Agents/AgentsScreenContent.hpp"

#include <QWidget>

namespace quorvel {

class TokenChart : public QWidget {
public:
    static constexpr double barWidth = 26;
    static constexpr double barAreaHeight = 124;
    static constexpr double labelGap = 6;
    static constexpr double trailingInset = 38;
    static constexpr double gridTop = 4;
    static constexpr double gridGap = 59;
    static constexpr double gridLabelWidth = 32;
    static constexpr double gridLabelGap = 6;

    explicit TokenChart(QWidget* parent = nullptr);

    void show(agentsScreen::TokenCard card);
    const agentsScreen::TokenCard& shown() const { return card_; }

    // The frame of the column at `index` (bar area and label), in the widget's coordinates.
    QRectF columnFrame(std::size_t index) const;
    // The column under a point; absent outside every column.
    std::optional<std::size_t> columnAt(const QPointF& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintGrid(QPainter& painter) const;
    void paintColumn(QPainter& painter, const agentsScreen::HourColumn& column, const QRectF& frame) const;

    agentsScreen::TokenCard card_;
};

} // namespace quorvel
