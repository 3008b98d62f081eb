#pragma once
// Draws the four widget views and their shared parts (status badge, notice) from one snapshot, at fixed
// sizes in logical pixels. What each view shows comes from WidgetLayout; this only paints it. Used by the
// app's preview images and meant for the widget host alike, so both draw the same pictures.

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelWidgetShared/WidgetLayout.hpp"
#include "QuorvelWidgetShared/WidgetSnapshot.hpp"

#include <QColor>
#include <QRectF>

#include <filesystem>
#include <optional>

class QPainter;

namespace quorvel {

// The widgets' colours. The four status colours are the same in both appearances.
struct WidgetPalette {
    static QColor label(Appearance appearance);
    static QColor secondary(Appearance appearance);
    static QColor track(Appearance appearance);
    static QColor blue();
    static QColor green();
    static QColor orange();
    static QColor red();
};

namespace WidgetPainter {

// Each view fills `area`, the space a widget gives its content.
void paintStatus(QPainter& painter, const QRectF& area, const WidgetSnapshot& snapshot, Appearance appearance);
void paintTopApps(QPainter& painter, const QRectF& area, const WidgetSnapshot& snapshot,
                  const std::optional<std::filesystem::path>& iconFolder, Appearance appearance);
void paintToday(QPainter& painter, const QRectF& area, const WidgetSnapshot& snapshot, Appearance appearance);
void paintBatteries(QPainter& painter, const QRectF& area, const WidgetSnapshot& snapshot, Appearance appearance);
void paintNotice(QPainter& painter, const QRectF& area, const WidgetLayout::Notice& notice, Appearance appearance);
// The circular health badge, `size` across, its top left at `origin`.
void paintStatusDot(QPainter& painter, const QPointF& origin, long long state, double size);

} // namespace WidgetPainter
} // namespace quorvel
