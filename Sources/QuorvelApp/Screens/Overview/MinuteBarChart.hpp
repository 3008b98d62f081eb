#pragma once
// The machine's CPU over the last thirty minutes, one bar per minute: grey for the whole machine, blue in front
// for the subject's share, with the 50 % line and the times along the bottom.

#include "QuorvelApp/Screens/Overview/MinuteBarLayout.hpp"
#include "QuorvelCore/Sampling/Timeline.hpp"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class MinuteBarChart : public QWidget {
public:
    static constexpr int chartHeight = 150;

    // `now` stands for "Now" when there are no bars.
    MinuteBarChart(std::vector<Timeline::Minute> bars, std::optional<std::string> subjectID, double now,
                   QWidget* parent = nullptr);

    // Shows newer minutes, or another subject.
    void setData(std::vector<Timeline::Minute> bars, std::optional<std::string> subjectID, double now);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Repaints what new data changes: every pass moves the newest minute's bar, and only that column is
    // redrawn while the rest of the chart stands still.
    void invalidateChanged();

    std::vector<Timeline::Minute> bars_;
    std::optional<std::string> subjectID_;
    double now_;
    // The layout last drawn or asked to be drawn, at the chart's size then.
    std::optional<MinuteBarLayout> laidOut_;
};

} // namespace quorvel
