#pragma once
// The one line-and-area chart of the part screens: series of dated values against a time window, guide lines
// with labels, a marker on the newest value, three time labels and a short sentence while there is not yet a
// line to draw. It draws the points it is given in their order (the history store's, oldest first) and does
// no reading, sorting or resampling of its own. The geometry is in ChartGeometry and SeriesChartGeometry.

#include "QuorvelApp/Design/DynamicColor.hpp"
#include "QuorvelCore/History/HistoryQueryResults.hpp"

#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

namespace quorvel {

class SeriesChart : public QWidget {
public:
    struct Series {
        std::vector<SeriesPoint> points;
        DynamicColor color;
        bool filled = false;
        // Of the line; the area is drawn at 0.22 of it.
        double opacity = 1;
    };
    struct Guide {
        double value = 0;
        std::string label;
    };
    struct Content {
        // Drawn in order, later on top; the first carries the marker.
        std::vector<Series> series;
        double from = 0;
        double to = 0;
        double top = 100;
        std::vector<Guide> guides;
        std::string emptyText;
        bool endsNow = true;
    };

    static constexpr double areaOpacity = 0.22;
    static constexpr double lineWidth = 1.75;
    static constexpr double markerSize = 6;

    explicit SeriesChart(Content content, int minimumHeight = 150, QWidget* parent = nullptr);

    void setContent(Content content);
    const Content& content() const { return content_; }
    bool showsEmptyText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintChart(QPainter& painter) const;

    Content content_;
    // The chart drawn once per content, size, pixel ratio and appearance: a screen repaints it far more often
    // (hover, scrolling, the window's own updates) than its history changes.
    QImage drawn_;
    int drawnAppearance_ = -1;
};

} // namespace quorvel
