#pragma once
// The machine's CPU over the last thirty minutes, one bar per minute: grey for the whole machine, blue in front
// for the subject's share, with the 50 % line and the times along the bottom.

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

private:
    std::vector<Timeline::Minute> bars_;
    std::optional<std::string> subjectID_;
    double now_;
};

} // namespace quorvel
