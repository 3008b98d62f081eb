#pragma once
// Draws the four widget views and their shared parts (status badge, notice) from one snapshot, at fixed
// sizes in logical pixels. What each view shows comes from WidgetLayout; this only paints it. Used by the
// app's preview images and meant for the widget host alike, so both draw the same pictures.

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelWidgetShared/WidgetKind.hpp"
#include "QuorvelWidgetShared/WidgetLayout.hpp"
#include "QuorvelWidgetShared/WidgetSnapshot.hpp"

#include <QColor>
#include <QRectF>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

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

// The content of `kind` for a snapshot that passed the age test.
void paintContent(QPainter& painter, const QRectF& area, WidgetKind kind, const WidgetSnapshot& snapshot,
                  const std::optional<std::filesystem::path>& iconFolder, Appearance appearance);
// The content, or the "isn't open" notice when the snapshot is missing or older than ten minutes at `now`.
void paintBody(QPainter& painter, const QRectF& area, WidgetKind kind, const std::optional<WidgetSnapshot>& snapshot,
               double now, const std::optional<std::filesystem::path>& iconFolder, Appearance appearance);
// A widget-sized tile: a rounded background, an inset of 16, the title line when there is one and, 8 below
// it, the content in the space left.
void paintTile(QPainter& painter, const QRectF& tile, const std::optional<std::string>& title, const QColor& background,
               Appearance appearance, const std::function<void(const QRectF& area)>& content);
// The background of a widget on the desktop: the pane colour under a faint fill.
QColor desktopBackground(Appearance appearance);

} // namespace WidgetPainter
} // namespace quorvel
