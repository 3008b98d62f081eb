#pragma once
// The small chart of an answer: its title and peak above an 86-point series chart of the answer's points,
// with the highlighted span as a faint band behind it, on a card of the pane colour. One accessibility
// element, "title, peak".

#include "QuorvelCore/Ask/AskAnswer.hpp"

#include <QWidget>

namespace quorvel {

class SeriesChart;

class AskChartCard : public QWidget {
public:
    static constexpr int margin = 12;

    explicit AskChartCard(const AskChart& chart, QWidget* parent = nullptr);

    SeriesChart* seriesChart() const { return series_; }
    // The band drawn for the highlight, in this card's coordinates; empty without a highlight.
    QRectF bandRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AskChart chart_;
    SeriesChart* series_;
};

} // namespace quorvel
