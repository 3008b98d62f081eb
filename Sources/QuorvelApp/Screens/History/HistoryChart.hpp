#pragma once
// The History screen's chart of one model: the measure as a filled area with a line on top, the highlighted
// app as a solid area, three grid lines with the middle one labelled, numbered markers for the incidents,
// time labels ending in "Now", and the stretch imported from the system's log before installation, shaded
// with a dashed line at the installation. It computes no data and keeps no state: every layout redraws it
// from the model through HistoryChartGeometry.

#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/History/HistoryView.hpp"

#include <QWidget>

namespace quorvel {

class HistoryChart : public QWidget {
public:
    explicit HistoryChart(HistoryView view, const Calendar& calendar, QWidget* parent = nullptr);

    void setView(HistoryView view);
    const HistoryView& view() const { return view_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HistoryView view_;
    const Calendar& calendar_;
};

} // namespace quorvel
