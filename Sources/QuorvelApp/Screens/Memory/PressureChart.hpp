#pragma once
// The chart of the Memory screen's pressure card: memory in use over the range as one line, green where
// pressure was normal and orange where it was tight, over a pale green area, with guides at the full, half and
// empty marks of the machine's memory, a time axis and a dot on the newest point. Drawn from its four values
// alone; one accessibility element, "Memory in use over time".

#include "QuorvelCore/History/HistoryQueryResults.hpp"

#include <QWidget>

#include <vector>

namespace quorvel {

class PressureChart : public QWidget {
public:
    struct Content {
        std::vector<MemoryPoint> series;
        double from = 0;
        double to = 0;
        double total = 0;
    };

    static constexpr int chartHeight = 170;

    explicit PressureChart(Content content, QWidget* parent = nullptr);

    void setContent(Content content);
    const Content& content() const { return content_; }
    bool showsEmptyNote() const { return content_.series.size() <= 1; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Content content_;
};

} // namespace quorvel
