#pragma once
// The numbered marker of one incident: white digits on a blue circle, 20 points across. The chart and the
// History screen's list draw the same badge, so a number names the same incident in both.

#include "QuorvelApp/Design/Appearance.hpp"

#include <QPointF>
#include <QWidget>

class QPainter;

namespace quorvel {

namespace pinBadge {
inline constexpr double size = 20;
// Draws the badge centred at `centre`; `ring` adds the chart's 1.5-point ring in the pane colour.
void paint(QPainter& painter, QPointF centre, int number, bool ring, Appearance appearance);
} // namespace pinBadge

class PinBadge : public QWidget {
public:
    explicit PinBadge(int number, QWidget* parent = nullptr);

    int number() const { return number_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_;
};

} // namespace quorvel
