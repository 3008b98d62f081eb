#pragma once
// The History screen: for the chosen range and measure, a headline on what stood out, the chart with its
// numbered incidents, a note on how to read it, the incidents under "What happened" and the apps that used
// the most CPU time. The screen computes nothing itself: HistoryView.build runs off the main thread each
// time the range, the measure or the app model's minute tick changes, and a build overtaken by a newer one is
// dropped. The last model stays on screen while the next is built.

#include "QuorvelApp/Design/SectionBody.hpp"
#include "QuorvelApp/Model/KeyedLoad.hpp"
#include "QuorvelCore/History/HistoryView.hpp"

#include <QWidget>

#include <optional>

namespace quorvel {

class AppModel;
class HistoryChart;
class Pane;
class SegmentedPicker;

class HistoryScreen : public QWidget {
public:
    explicit HistoryScreen(AppModel& model, QWidget* parent = nullptr);

    Pane* pane() const { return pane_; }
    SegmentedPicker* rangePicker() const { return rangePicker_; }
    // Present once a build has arrived.
    const std::optional<HistoryView>& view() const { return view_; }
    HistoryView::Range range() const { return range_; }
    HistoryMetric metric() const { return metric_; }
    // Builds applied so far (a dropped one is not counted).
    int applied() const { return applied_; }

    void setRange(HistoryView::Range range);
    void setMetric(HistoryMetric metric);

private:
    void load();
    void show(HistoryView view);
    QWidget* buildBody();
    QWidget* buildHeadline();
    QWidget* buildChartBlock();
    QWidget* buildWhatHappened();
    QWidget* buildTopApps();

    AppModel& model_;
    Pane* pane_ = nullptr;
    SegmentedPicker* rangePicker_ = nullptr;
    SectionBody body_;
    HistoryView::Range range_ = HistoryView::Range::days4;
    HistoryMetric metric_ = HistoryMetric::cpu;
    std::optional<HistoryView> view_;
    int applied_ = 0;
    KeyedLoad<HistoryView> load_;
};

} // namespace quorvel
