#pragma once
// A horizontal bar split into coloured segments in proportion to their values (percent, bytes: only the
// proportions matter), clipped to a capsule so only the outer ends are round. Hidden from accessibility: the
// rows beside it say the same in words.

#include "QuorvelApp/Design/DynamicColor.hpp"

#include <QWidget>

#include <vector>

namespace quorvel {

class StackBar : public QWidget {
public:
    struct Segment {
        double value = 0;
        DynamicColor color;
    };

    StackBar(std::vector<Segment> segments, double height, QWidget* parent = nullptr);

    void setSegments(std::vector<Segment> segments);
    const std::vector<Segment>& segments() const { return segments_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Segment> segments_;
};

} // namespace quorvel
