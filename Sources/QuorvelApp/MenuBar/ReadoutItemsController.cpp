/*
 * Reconciles the panel with the settings on each update: items no longer wanted go first, then
 * every enabled readout is created, redrawn or left alone. Three maps with the same key hold the
 * state: the live items, the text each one shows, and the level history behind the graphs. The
 * text map exists to skip needless redraws, so it must be cleared whenever an item stops showing
 * that text.
 */
#include "QuorvelApp/MenuBar/ReadoutItemsController.hpp"

#include "QuorvelApp/MenuBar/PaneGlyph.hpp"
#include "QuorvelApp/MenuBar/ReadoutSettings.hpp"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <set>

namespace quorvel {

namespace {

// What a readout shows once its reading has gone (its reader was switched off): no stale value as if live.
const std::string noReading = "\u2013";

} // namespace

StatusItem& ReadoutItemsController::item(ReadoutKind kind)
{
    auto found = items_.find(kind);
    if (found != items_.end())
        return *found->second;
    std::unique_ptr<StatusItem> made = host_.makeItem("app.quorvel.readout." + std::string(rawValue(kind)));
    // onClick is looked up at the time of the click, so it may be assigned after items exist. The
    // handler holds this, and the controller owns the items, so it must stay at one address while
    // they live.
    made->setOnClick([this](QPoint position) {
        if (onClick)
            onClick(position);
    });
    made->setVisible(true);
    return *items_.emplace(kind, std::move(made)).first->second;
}

void ReadoutItemsController::update(const SystemSample& sample, const ReadoutSettings& settings, bool newSample)
{
    const std::vector<ReadoutKind>& enabled = settings.enabled();
    if (enabled.empty() && items_.empty())
        return;
    const std::set<ReadoutKind> wanted(enabled.begin(), enabled.end());
    for (auto it = items_.begin(); it != items_.end();) {
        if (wanted.count(it->first) == 0) {
            // Forgetting the text along with the item matters: a new item created later with the
            // same reading would otherwise count as up to date and stay blank.
            shown_.erase(it->first);
            it = items_.erase(it);
        } else {
            ++it;
        }
    }

    for (ReadoutKind kind : enabled) {
        const std::optional<Reading> reading = readouts::reading(kind, sample);
        const std::string title = readouts::title(kind);
        if (!reading) {
            auto existing = items_.find(kind);
            // A readout that never had an item gets none for a missing reading. One that was a
            // graph has no stored text, so the lookup inserts an empty string, which differs from
            // the dash and lets the change through.
            if (existing == items_.end() || shown_[kind] == noReading)
                continue;
            existing->second->setImage(QImage());
            existing->second->setTitle(QString::fromStdString(noReading));
            existing->second->setToolTip(QString::fromStdString(title + ": " + noReading));
            shown_[kind] = noReading;
            continue;
        }
        StatusItem& shownItem = item(kind);
        std::deque<double>& history = levels_[kind];
        // An empty history takes a level even on a mere redraw, so a readout just switched on has
        // a starting point.
        if (newSample || history.empty()) {
            // Levels may pass 1, as a reading of 121 degrees over 110 gives 1.1; clamping keeps
            // the line inside the image.
            history.push_back(std::clamp(reading->level, 0.0, 1.0));
            while (history.size() > levelCapacity)
                history.pop_front();
        }
        const QString label = QString::fromStdString(title + ": " + reading->text);
        if (settings.style(kind) == ReadoutStyle::graph) {
            shownItem.setTitle(QString());
            shownItem.setImage(sparkline(history, PaneGlyph::ink(host_.panelIsDark()), host_.devicePixelRatio()));
            shownItem.setAccessibilityLabel(label);
            shownItem.setToolTip(label);
            // With no text on record, a switch back to the text style always redraws, even if the
            // reading is the same as before.
            shown_.erase(kind);
        } else {
            auto known = shown_.find(kind);
            // The level was already stored above, so skipping the redraw leaves no hole in the
            // history.
            if (known != shown_.end() && known->second == reading->text)
                continue;
            shownItem.setImage(QImage());
            shownItem.setTitle(QString::fromStdString(reading->text));
            // A label left from the graph style would name an old value.
            shownItem.setAccessibilityLabel(label);
            shownItem.setToolTip(label);
            shown_[kind] = reading->text;
        }
    }
}

std::vector<QPointF> ReadoutItemsController::sparklinePoints(const std::deque<double>& levels)
{
    std::vector<QPointF> points;
    if (levels.size() < 2)
        return points;
    const double n = static_cast<double>(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // The first point lands on 1 and the last on 39 whatever the count, so the line spans the
        // full width and its steps narrow as levels arrive: 38 points apart with two levels, about
        // 1.65 with 24. The size check above keeps n - 1 from being zero.
        const double x = static_cast<double>(i) / (n - 1) * (graphWidth - 2) + 1;
        const double yUp = levels[i] * (graphHeight - 4) + 2;
        points.emplace_back(x, graphHeight - yUp);
    }
    return points;
}

QImage ReadoutItemsController::sparkline(const std::deque<double>& levels, const QColor& ink, double devicePixelRatio)
{
    QImage image(static_cast<int>(std::ceil(graphWidth * devicePixelRatio)),
                 static_cast<int>(std::ceil(graphHeight * devicePixelRatio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    const std::vector<QPointF> points = sparklinePoints(levels);
    // A single level still yields a full-size transparent image, so the item has its final width
    // before the line appears.
    if (points.empty())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    QPen pen(ink, 1.5);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, pen);
    return image;
}

} // namespace quorvel
