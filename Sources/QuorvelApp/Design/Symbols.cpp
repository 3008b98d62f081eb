/*
 * Turns a symbol name into something drawn on a painter. drawSymbol looks the name up in a
 * constant table, then takes one of two routes: simple marks are built as line paths and stroked,
 * while other symbols become the outline of a font glyph, filled and, for heavier weights, stroked
 * as well. Both routes centre on the given frame and restore the painter state they change. The
 * icon font is loaded on first use and its family name is kept for the rest of the run.
 */
#include "QuorvelApp/Design/Symbols.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel {
namespace {

// Codepoints as listed by the font package's codepoints table (scss/_variables.scss).
const std::vector<SymbolGlyph> table{
    // Screens.
    {"waveform.path.ecg", "monitor_heart", 0xeaa2},
    {"square.grid.2x2", "grid_view", 0xe9b0},
    {"clock.arrow.circlepath", "history", 0xe889},
    {"bell", "notifications_none", 0xe7f5},
    {"cpu", "memory", 0xe322},
    {"memorychip", "developer_board", 0xe30d},
    {"battery.75percent", "battery_5_bar", 0xebd4},
    {"thermometer.medium", "device_thermostat", 0xe1ff},
    {"internaldrive", "storage", 0xe1db},
    {"arrow.up.arrow.down", "swap_vert", 0xe8d5},
    {"rectangle.3.group", "dashboard", 0xe871},
    {"power", "power_settings_new", 0xe8ac},
    {"speaker.wave.2", "volume_up", 0xe050},
    {"dot.radiowaves.left.and.right", "sensors", 0xe51e},
    {"chevron.left.forwardslash.chevron.right", "code", 0xe86f},
    {"sparkles", "auto_awesome", 0xe65f},
    {"bubble.left", "chat_bubble_outline", 0xe0cb},
    // Marks drawn as paths.
    {"checkmark", "check", 0xe5ca, PaintedMark::check},
    {"exclamationmark", "priority_high", 0xe645, PaintedMark::exclamation},
    {"equal", "drag_handle", 0xe25d, PaintedMark::equal},
    {"chevron.up", "expand_less", 0xe5ce, PaintedMark::chevronUp},
    {"chevron.down", "expand_more", 0xe5cf, PaintedMark::chevronDown},
    {"xmark", "close", 0xe5cd, PaintedMark::cross},
    // Everything else the screens, sheets, settings and widgets name.
    {"questionmark", "question_mark", 0xeb8b},
    {"exclamationmark.circle.fill", "error", 0xe000},
    {"info.circle", "info_outline", 0xe88f},
    {"info", "info_outline", 0xe88f},
    {"moon.zzz", "bedtime", 0xef44},
    {"magnifyingglass", "search", 0xe8b6},
    {"xmark.circle.fill", "cancel", 0xe5c9},
    {"arrowtriangle.down.fill", "arrow_drop_down", 0xe5c5},
    {"arrowtriangle.right.fill", "arrow_right", 0xe5df},
    {"arrow.right", "arrow_forward", 0xe5c8},
    {"arrow.up", "arrow_upward", 0xe5d8},
    {"plus", "add", 0xe145},
    {"slider.horizontal.3", "tune", 0xe429},
    {"square.and.arrow.up", "ios_share", 0xe6b8},
    {"square.on.square", "filter_none", 0xe3e0},
    {"doc.on.doc", "content_copy", 0xe14d},
    {"airpodspro", "earbuds", 0xf003},
    {"headphones", "headphones", 0xf01f},
    {"keyboard", "keyboard", 0xe312},
    {"magicmouse", "mouse", 0xe323},
    {"rectangle.and.hand.point.up.left", "touch_app", 0xe913},
    {"laptopcomputer", "laptop_mac", 0xe320},
    {"battery.0percent", "battery_0_bar", 0xebdc},
    {"bell.slash", "notifications_off", 0xe7f6},
    {"book.closed", "book", 0xe865},
    {"book.closed.fill", "book", 0xe865},
    {"chart.bar.fill", "bar_chart", 0xe26b},
    {"chart.xyaxis.line", "show_chart", 0xe6e1},
    {"checkmark.shield", "verified_user", 0xe8e8},
    {"checkmark.shield.fill", "verified_user", 0xe8e8},
    {"fan", "heat_pump", 0xec18},
    {"gauge.with.dots.needle.33percent", "speed", 0xe9e4},
    {"gearshape", "settings", 0xe8b8},
    {"globe", "public", 0xe80b},
    {"internaldrive.fill", "storage", 0xe1db},
    {"link", "link", 0xe157},
    {"lock", "lock_outline", 0xe899},
    {"lock.fill", "lock", 0xe897},
    {"menubar.rectangle", "web_asset", 0xe069},
    {"mic", "mic_none", 0xe02a},
    {"person.crop.circle.badge.checkmark", "how_to_reg", 0xe174},
    {"shippingbox", "inventory_2", 0xe1a1},
    {"shippingbox.fill", "inventory_2", 0xe1a1},
    {"speaker.slash.fill", "volume_off", 0xe04f},
    {"speaker.wave.2.fill", "volume_up", 0xe050},
    {"terminal", "terminal", 0xeb8e},
    {"terminal.fill", "terminal", 0xeb8e},
    {"waveform", "graphic_eq", 0xe1b8},
};

// The font is a file of a Debian package, not a fontconfig family everywhere: load it once by path.
QString materialFamily()
{
    // The static local runs the loader once, on the first call, which must come after the
    // application object exists because QFontDatabase needs it. The name is cached even if loading
    // fails.
    static QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(materialIconsPath.data()));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // A failed load yields an id with no families. The fixed family name is then used, which
        // finds the font only if the system already knows it.
        return families.isEmpty() ? QString::fromUtf8(materialIconsFamily.data()) : families.first();
    }();
    return family;
}

// Stroke width of painted marks: the glyph size scaled like a font's stems at that weight.
double strokeFor(double size, FontWeight weight)
{
    // Each weight maps to a fraction of the size, so marks keep their proportions when scaled:
    // size 20 at semibold gives 2.6. The return after the switch covers a value outside the listed
    // weights.
    switch (weight) {
    case FontWeight::regular:
        return size * 0.09;
    case FontWeight::medium:
        return size * 0.11;
    case FontWeight::semibold:
        return size * 0.13;
    case FontWeight::bold:
        return size * 0.15;
    }
    return size * 0.1;
}

// Added stroke around a glyph for weights above regular.
double symbolStrokeFor(double size, FontWeight weight)
{
    // The pen is centred on the outline, so only half of this width grows the glyph outwards: size
    // 20 at bold gives 1.2, or 0.6 on each side. Zero tells drawSymbol to skip the stroke.
    switch (weight) {
    case FontWeight::regular:
        return 0;
    case FontWeight::medium:
        return size * 0.02;
    case FontWeight::semibold:
        return size * 0.04;
    case FontWeight::bold:
        return size * 0.06;
    }
    return 0;
}

// Each case describes its mark as offsets from the frame's centre, in fractions of the mark's box,
// with y growing downwards. The cases only build the path; the shared code at the end strokes it,
// so all marks get the same pen, caps and joins.
void paintMark(QPainter& painter, const QRectF& frame, PaintedMark mark, double size, FontWeight weight,
               const QColor& color)
{
    const double stroke = strokeFor(size, weight);
    const QPointF c = frame.center();
    // The mark's box: a font's glyph of `size` draws about 0.7 × size tall.
    const double h = size * 0.7;
    const double w = size * 0.7;
    QPainterPath path;
    switch (mark) {
    case PaintedMark::none:
        return;
    case PaintedMark::check:
        // At size 20 the box is 14 by 14, so relative to the centre the tick starts at (-6.3,
        // 0.28), dips to (-1.68, 5.04) and rises to (6.72, -5.32).
        path.moveTo(c.x() - w * 0.45, c.y() + h * 0.02);
        path.lineTo(c.x() - w * 0.12, c.y() + h * 0.36);
        path.lineTo(c.x() + w * 0.48, c.y() - h * 0.38);
        break;
    case PaintedMark::exclamation: {
        // Only the stem goes into the path. The dot has to be filled, so it is painted here at
        // once, with no pen that would enlarge it.
        path.moveTo(c.x(), c.y() - h * 0.5);
        path.lineTo(c.x(), c.y() + h * 0.16);
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // A radius of 0.62 strokes makes the dot 1.24 strokes across, slightly wider than the
        // stem.
        painter.drawEllipse(QPointF(c.x(), c.y() + h * 0.46), stroke * 0.62, stroke * 0.62);
        painter.restore();
        break;
    }
    case PaintedMark::equal:
        // The second moveTo starts a separate subpath, so the two bars are not joined by a line.
        path.moveTo(c.x() - w * 0.42, c.y() - h * 0.17);
        path.lineTo(c.x() + w * 0.42, c.y() - h * 0.17);
        path.moveTo(c.x() - w * 0.42, c.y() + h * 0.17);
        path.lineTo(c.x() + w * 0.42, c.y() + h * 0.17);
        break;
    case PaintedMark::chevronUp:
        path.moveTo(c.x() - w * 0.42, c.y() + h * 0.2);
        path.lineTo(c.x(), c.y() - h * 0.2);
        path.lineTo(c.x() + w * 0.42, c.y() + h * 0.2);
        break;
    case PaintedMark::chevronDown:
        path.moveTo(c.x() - w * 0.42, c.y() - h * 0.2);
        path.lineTo(c.x(), c.y() + h * 0.2);
        path.lineTo(c.x() + w * 0.42, c.y() - h * 0.2);
        break;
    case PaintedMark::cross:
        // Two separate diagonals of equal extent, crossing at the frame's centre.
        path.moveTo(c.x() - w * 0.36, c.y() - h * 0.36);
        path.lineTo(c.x() + w * 0.36, c.y() + h * 0.36);
        path.moveTo(c.x() + w * 0.36, c.y() - h * 0.36);
        path.lineTo(c.x() - w * 0.36, c.y() + h * 0.36);
        break;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Without this, a brush left on the caller's painter would fill the area enclosed by the open
    // path, turning a tick or chevron into a solid shape.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.restore();
}

} // namespace

// The reference stays valid until the program ends. The table is filled during static
// initialisation, so static initialisers in other source files must not rely on it.
const std::vector<SymbolGlyph>& symbolTable()
{
    return table;
}

std::optional<SymbolGlyph> symbolGlyph(std::string_view name)
{
    // A linear search with exact, case-sensitive comparison, where the first match wins. Names
    // must therefore be unique, while several names may share one codepoint, as "lock" style pairs
    // such as "terminal" and "terminal.fill" do.
    const auto found =
        std::find_if(table.begin(), table.end(), [&](const SymbolGlyph& g) { return g.name == name; });
    if (found == table.end())
        return std::nullopt;
    // Returns a copy, whose string views still point at literals and so do not dangle.
    return *found;
}

QFont symbolFont(double size)
{
    QFont font(materialFamily());
    // Hinting would snap outlines to the pixel grid and distort the glyph's proportions at small
    // sizes.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Material glyphs fill their em square; the design's symbols sit at about the cap height of text of the
    // same size, so the em is scaled to keep symbols beside text of equal size in proportion.
    setLogicalSize(font, size * 1.2);
    return font;
}

void drawSymbol(QPainter& painter, const QRectF& frame, std::string_view name, double size, FontWeight weight,
                const QColor& color)
{
    const std::optional<SymbolGlyph> glyph = symbolGlyph(name);
    if (!glyph)
        return;
    // A painted mark takes precedence over the codepoint in the same entry.
    if (glyph->mark != PaintedMark::none) {
        paintMark(painter, frame, glyph->mark, size, weight, color);
        return;
    }
    // The font has one weight: the glyph is drawn as its outline, and heavier weights add a stroke around it.
    const QFont font = symbolFont(size);
    const QFontMetricsF metrics(font);
    const char32_t codepoint = glyph->codepoint;
    // The explicit length is required: the pointer is to a single character with no terminator
    // after it.
    const QString text = QString::fromUcs4(&codepoint, 1);
    const double advance = metrics.horizontalAdvance(text);
    // Horizontally, half the advance is taken off the centre. Vertically, the first two terms give
    // the top of the line box, and adding the ascent moves down to the baseline: with centre 20,
    // ascent 22 and descent 2, that is 20 - 12 + 22 = 30.
    const QPointF baseline(frame.center().x() - advance / 2, frame.center().y() -
                                                                 (metrics.ascent() + metrics.descent()) / 2 +
                                                                 metrics.ascent());
    QPainterPath outline;
    outline.addText(baseline, font, text);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // fillPath ignores the painter's current pen, so the stroke for heavier weights is a separate
    // step.
    painter.fillPath(outline, color);
    const double extra = symbolStrokeFor(size, weight);
    if (extra > 0) {
        // The interior is already filled, so this pass should add only the stroke.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, extra, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(outline);
    }
    painter.restore();
}

} // namespace quorvel
