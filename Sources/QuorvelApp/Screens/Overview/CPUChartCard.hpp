#pragma once
// The right half of the overview's top row: the machine's CPU over the last thirty minutes with one app's
// share picked out, a sentence on what the chart shows, and its legend.

#include "QuorvelApp/Design/SectionBody.hpp"

#include <QWidget>

namespace quorvel {

class AppIcon;
class AppModel;
class MinuteBarChart;
class TextLabel;

class CPUChartCard : public QWidget {
public:
    static constexpr int cardWidth = 380;

    explicit CPUChartCard(AppModel& model, QWidget* parent = nullptr);

    void refresh();

private:
    AppModel& model_;
    SectionBody body_;
    // Made once; a publish changes what they show.
    AppIcon* icon_;
    TextLabel* caption_;
    MinuteBarChart* chart_;
    QWidget* subjectSwatch_;
    TextLabel* subjectName_;
};

} // namespace quorvel
