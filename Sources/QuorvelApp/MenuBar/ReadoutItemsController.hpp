#pragma once
// Keeps one panel item per readout that is switched on and has a reading: created in declaration order,
// drawn as text or as a graph of its last 24 levels, removed when switched off (its levels stay, so a graph
// switched back on continues). A click on any readout opens or closes the popover.

#include "QuorvelApp/MenuBar/ReadoutKind.hpp"
#include "QuorvelApp/MenuBar/StatusItemHost.hpp"

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace quorvel {

class ReadoutSettings;

class ReadoutItemsController {
public:
    static constexpr std::size_t levelCapacity = 24;
    // The graph's size in points.
    static constexpr double graphWidth = 40, graphHeight = 16;

    explicit ReadoutItemsController(StatusItemHost& host) : host_(host) {}

    // Brings the panel in line with the settings and the sample. A new sampler update (`newSample`) appends
    // one level per shown readout; a redraw after a settings change does not, so the graph never gains a
    // point that was not measured.
    void update(const SystemSample& sample, const ReadoutSettings& settings, bool newSample = true);

    // Runs with the pointer's position when a readout is clicked.
    std::function<void(QPoint)> onClick;

    const std::map<ReadoutKind, std::unique_ptr<StatusItem>>& items() const { return items_; }
    const std::map<ReadoutKind, std::string>& shown() const { return shown_; }
    const std::map<ReadoutKind, std::deque<double>>& levels() const { return levels_; }

    // The graph through the levels: 40 × 16 points, x from 1 to 39, y from 2 (level 0) to 14 (level 1)
    // measured from the bottom, stroked 1.5 wide with round joins in `ink`. Fewer than two levels draw nothing.
    static QImage sparkline(const std::deque<double>& levels, const QColor& ink, double devicePixelRatio);
    // The points of that graph in Qt's top-down coordinates.
    static std::vector<QPointF> sparklinePoints(const std::deque<double>& levels);

private:
    StatusItem& item(ReadoutKind kind);

    StatusItemHost& host_;
    std::map<ReadoutKind, std::unique_ptr<StatusItem>> items_;
    std::map<ReadoutKind, std::string> shown_;
    std::map<ReadoutKind, std::deque<double>> levels_;
};

} // namespace quorvel
