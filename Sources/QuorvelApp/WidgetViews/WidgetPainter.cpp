/*
 * Draws the desktop widgets with a QPainter, from a snapshot and an area to finished pixels.
 * paintTile lays the background and title and passes the inner area to a callback; paintBody takes
 * such an area, decides between content, dated content and a notice, and paintContent picks the
 * drawing for the kind. WidgetLayout supplies texts, scales and bar sizes, while the functions
 * here place them. Nothing is remembered between calls. The text helpers leave their font and pen
 * set on the painter, so each drawing step sets its own.
 */
#include "QuorvelApp/WidgetViews/WidgetPainter.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/TabularText.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

namespace quorvel {
namespace {

// Snapshot and translated texts are UTF-8 standard strings; Qt's drawing calls need a QString.
QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Works on its own copy, so the caller's colour stays as it was. The alpha replaces the old one
// and is not multiplied with it.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// Ascent plus descent, without the font's extra leading. Every vertical step below is built on
// this, so stacked lines touch unless a gap is added.
double lineHeight(const QFont& font)
{
    return QFontMetricsF(font).height();
}

// One line of text at the top left of `frame`, cut with an ellipsis where it does not fit.
void drawLine(QPainter& painter, const QRectF& frame, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment horizontal = Qt::AlignLeft)
{
    // Only the frame's top, left and width count: the height comes from the font. Callers may
    // therefore pass a whole area and get its first line.
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(frame.left(), frame.top(), frame.width(), metrics.height()),
                     horizontal | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, frame.width()));
}

// Digits of equal width; `trailing` aligns the text's end with the frame's right edge.
void drawReading(QPainter& painter, const QRectF& frame, const QString& text, const QFont& font,
                 const QColor& color, bool trailing = false, bool centred = false)
{
    const QFontMetricsF metrics(font);
    // Measured with the same equal-width digits that are drawn, so right-aligned and centred
    // numbers land where they should. The text is never cut: one wider than its frame runs over
    // the edge.
    const double width = tabularWidth(font, text);
    double x = frame.left();
    // When both flags are set, trailing wins over centred.
    if (trailing)
        x = frame.right() - width;
    else if (centred)
        x = frame.center().x() - width / 2;
    painter.setFont(font);
    painter.setPen(color);
    // The point given to the text is its baseline, so the ascent is added to make the frame's top
    // the top of the line.
    drawTabularText(painter, QPointF(x, frame.top() + metrics.ascent()), text);
}

// Lines of `text` broken at words to `width`, at most `maxLines`, the last one cut with an ellipsis.
QStringList wrapped(const QString& text, const QFont& font, double width, int maxLines)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line's length is read, since setting it is what decides
        // where the line breaks.
        line.setLineWidth(width);
        // The last allowed line takes all the text that remains, not just its own part, so the
        // ellipsis appears exactly when something is left over. With maxLines 2 and text for three
        // lines, the second line holds the rest, cut to the width. simplified() turns line breaks
        // in that rest into spaces.
        if (static_cast<int>(lines.size()) == maxLines - 1) {
            lines << QFontMetricsF(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Answers the height used, so that callers can place what follows: two lines of a font 17 high
// give 34. The frame's height is not a limit, only maxLines is.
double drawWrapped(QPainter& painter, const QRectF& frame, const QString& text, const QFont& font,
                   const QColor& color, int maxLines)
{
    const double height = lineHeight(font);
    double y = frame.top();
    for (const QString& line : wrapped(text, font, frame.width(), maxLines)) {
        drawLine(painter, QRectF(frame.left(), y, frame.width(), height), line, font, color);
        y += height;
    }
    return y - frame.top();
}

QColor dotColor(long long state)
{
    switch (WidgetLayout::dotColor(state)) {
    case WidgetLayout::DotColor::green:
        return WidgetPalette::green();
    case WidgetLayout::DotColor::orange:
        return WidgetPalette::orange();
    case WidgetLayout::DotColor::red:
        break;
    }
    return WidgetPalette::red();
}

// The two-line reading: label at 11, value semibold with equal digits at `valueSize`. Answers its width.
double paintReading(QPainter& painter, const QPointF& origin, const QString& label, const QString& value,
                    double valueSize, Appearance appearance)
{
    const QFont labelFont = systemFont(11);
    const QFont valueFont = systemFont(valueSize, FontWeight::semibold);
    // Both widths are measured before drawing because the larger one is the answer, which lets a
    // caller put the next reading beside this one.
    const double labelWidth = QFontMetricsF(labelFont).horizontalAdvance(label);
    const double valueWidth = tabularWidth(valueFont, value);
    // The extra 1 gives the label a little slack, so rounding does not make drawLine cut a text
    // that just fits.
    drawLine(painter, QRectF(origin, QSizeF(labelWidth + 1, lineHeight(labelFont))), label, labelFont,
             WidgetPalette::secondary(appearance));
    drawReading(painter, QRectF(origin.x(), origin.y() + lineHeight(labelFont) + 2, valueWidth, lineHeight(valueFont)),
                value, valueFont, WidgetPalette::label(appearance));
    return std::max(labelWidth, valueWidth);
}

// Must stay in step with paintReading: a label line at 11, a gap of 2 and the value's line. The
// status and today layouts reserve this height before they draw.
double readingHeight(double valueSize)
{
    return lineHeight(systemFont(11)) + 2 + lineHeight(systemFont(valueSize, FontWeight::semibold));
}

// A rectangle whose top corners are rounded by `radius` and whose bottom corners are square.
QPainterPath topRounded(const QRectF& bar, double radius)
{
    // Keeps the corners inside small bars. With radius 2, a bar 3 wide gets 1.5 and a bar 1 high
    // gets 1, so the two curves never cross or drop below the base.
    const double r = std::min({radius, bar.width() / 2, bar.height()});
    QPainterPath path;
    path.moveTo(bar.bottomLeft());
    path.lineTo(bar.left(), bar.top() + r);
    path.quadTo(bar.topLeft(), QPointF(bar.left() + r, bar.top()));
    path.lineTo(bar.right() - r, bar.top());
    path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + r));
    path.lineTo(bar.bottomRight());
    path.closeSubpath();
    return path;
}

// An icon file in the shared folder: a regular file reached through no link, of bounded size and pixel
// count, so another program's file cannot make the view read elsewhere or decode a huge picture.
QImage readIcon(const std::filesystem::path& path)
{
    // lstat looks at the folder entry itself, so a folder that is a symbolic link is refused, not
    // followed.
    struct stat folder {};
    if (lstat(path.parent_path().c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return {};
    const std::optional<std::string> bytes = sysfile::readNoFollow(path.string(), 1 << 20);
    if (!bytes)
        return {};
    // Wraps the bytes without copying them, so `bytes` has to stay alive and unchanged for as long
    // as the reader uses them.
    QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    // Asks for the size before decoding, so an oversized picture is turned away without its pixels
    // being unpacked. A picture of 1024 by 1024 still passes, one of 1025 by 10 does not, and a
    // file whose size cannot be told is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 1024 || size.height() > 1024)
        return {};
    QImage image = reader.read();
    image.detach(); // the bytes go away with this function
    return image;
}

void paintAppIcon(QPainter& painter, const QRectF& frame, const WidgetSnapshot::App& app,
                  const std::optional<std::filesystem::path>& folder, Appearance appearance)
{
    // Read each time the row is drawn: the feed may have replaced the file since.
    if (const std::optional<std::filesystem::path> path = WidgetLayout::iconPath(folder, app.iconFile)) {
        const QImage image = readIcon(*path);
        // An unreadable or refused file counts the same as no file: control falls through to the
        // symbol below, so the row never has an empty place.
        if (!image.isNull()) {
            // Smooth scaling is switched on for this picture alone; restore puts the caller's
            // hints back.
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(frame, image);
            painter.restore();
            return;
        }
    }
    drawSymbol(painter, frame, "laptopcomputer", 13, FontWeight::regular, WidgetPalette::secondary(appearance));
}

} // namespace

QColor WidgetPalette::label(Appearance appearance)
{
    return Theme::label.in(appearance);
}

QColor WidgetPalette::secondary(Appearance appearance)
{
    return Theme::label3.in(appearance);
}

QColor WidgetPalette::track(Appearance appearance)
{
    // Derived from the label colour at a tenth of its strength, so the track follows the light or
    // dark appearance without a colour of its own.
    return withAlpha(label(appearance), 0.1);
}

QColor WidgetPalette::blue()
{
    // This and the three colours below are the same in both appearances. Components run from 0 to
    // 1: 0.478 is about 122 of 255.
    return QColor::fromRgbF(0, 0.478f, 1);
}

QColor WidgetPalette::green()
{
    return QColor::fromRgbF(0.204f, 0.78f, 0.349f);
}

QColor WidgetPalette::orange()
{
    return QColor::fromRgbF(1, 0.584f, 0);
}

QColor WidgetPalette::red()
{
    return QColor::fromRgbF(1, 0.231f, 0.188f);
}

namespace WidgetPainter {

void paintStatusDot(QPainter& painter, const QPointF& origin, long long state, double size)
{
    const QRectF frame(origin, QSizeF(size, size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Without this the pen left by earlier text would draw an outline and make the disc larger
    // than `size`.
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor(state));
    painter.drawEllipse(frame);
    painter.restore();
    // Drawn after the disc, so the white symbol lies on top of it, in the same frame.
    drawSymbol(painter, frame, WidgetLayout::dotSymbol(state), WidgetLayout::dotSymbolSize(size), FontWeight::bold,
               Qt::white);
}

void paintNotice(QPainter& painter, const QRectF& area, const WidgetLayout::Notice& notice, Appearance appearance)
{
    const double symbolSize = 20;
    drawSymbol(painter, QRectF(area.left(), area.top(), symbolSize + 4, symbolSize + 4), notice.symbol, symbolSize,
               FontWeight::medium, WidgetPalette::secondary(appearance));
    // Below the symbol's 24-high box and a gap of 6, so the title begins 30 under the area's top.
    double y = area.top() + symbolSize + 4 + 6;
    const QFont title = systemFont(15, FontWeight::semibold);
    drawLine(painter, QRectF(area.left(), y, area.width(), lineHeight(title)), q(notice.title), title,
             WidgetPalette::label(appearance));
    y += lineHeight(title) + 6;
    // The height passed here does not bound the text, since drawWrapped reads only the width. The
    // limit of 100 lines leaves a notice practically uncut, and a long one in a small area runs
    // past the bottom.
    drawWrapped(painter, QRectF(area.left(), y, area.width(), area.bottom() - y), q(notice.text), systemFont(12),
                WidgetPalette::secondary(appearance), 100);
}

void paintStatus(QPainter& painter, const QRectF& area, const WidgetSnapshot& snapshot, Appearance appearance)
{
    const double dot = 30;
    const QFont word = systemFont(16, FontWeight::semibold);
    const QFont shortFont = systemFont(12);
    const double readings = readingHeight(13);
    // Two flexible spaces share what is left, the first at least 6, the second at least 8.
    const double free = area.height() - dot - lineHeight(word) - lineHeight(shortFont) - readings;
    // With 40 left over, both spaces are 20. With 15 left, this one keeps its 8 and the first gets
    // 7. With 10 left, the minimums 8 and 6 win, and the readings end 4 below the area.
    const double second = std::max(8.0, free / 2);
    const double first = std::max(6.0, free - second);

    paintStatusDot(painter, area.topLeft(), snapshot.state, dot);
    double y = area.top() + dot + first;
    drawLine(painter, QRectF(area.left(), y, area.width(), lineHeight(word)), q(snapshot.word), word,
             WidgetPalette::label(appearance));
    y += lineHeight(word);
    drawLine(painter, QRectF(area.left(), y, area.width(), lineHeight(shortFont)), q(snapshot.shortText), shortFont,
             WidgetPalette::secondary(appearance));
    y += lineHeight(shortFont) + second;
    // The second reading starts 18 after the wider of this one's two lines, so a longer percentage
    // pushes the memory reading to the right instead of running into it.
    const double cpuWidth = paintReading(painter, QPointF(area.left(), y), QStringLiteral("CPU"),
                                         q(WidgetLayout::cpuText(snapshot.cpuPercent)), 13, appearance);
    paintReading(painter, QPointF(area.left() + cpuWidth + 18, y), q(tr("Memory")),
                 q(widgetMemory(snapshot.memoryUsed)), 13, appearance);
}

void paintTopApps(QPainter& painter, const QRectF& area, const WidgetSnapshot& snapshot,
                  const std::optional<std::filesystem::path>& iconFolder, Appearance appearance)
{
    const QFont heading = systemFont(12, FontWeight::semibold);
    drawLine(painter, area, q(tr("Using the most right now")), heading, WidgetPalette::secondary(appearance));
    // The heading took one line at the area's top; the rows, or the single line for an empty list,
    // start 10 below it.
    double y = area.top() + lineHeight(heading) + 10;
    const QFont body = systemFont(13);
    if (snapshot.topApps.empty()) {
        drawLine(painter, QRectF(area.left(), y, area.width(), lineHeight(body)), q(tr("Nothing is busy.")), body,
                 WidgetPalette::secondary(appearance));
        return;
    }
    // One scale for the whole list, so the bars of different rows can be compared with each other.
    const double scale = WidgetLayout::topAppsScale(snapshot.topApps);
    const QFont percentFont = systemFont(13, FontWeight::semibold);
    // Never lower than the 20-high icon. The icon, name, bar and percentage are each centred on
    // the row's middle, so a taller font keeps them aligned.
    const double rowHeight = std::max(20.0, lineHeight(body));
    for (size_t i = 0; i < snapshot.topApps.size() && i < WidgetLayout::topAppRows; ++i) {
        const WidgetSnapshot::App& app = snapshot.topApps[i];
        const double middle = y + rowHeight / 2;
        paintAppIcon(painter, QRectF(area.left(), middle - 10, 20, 20), app, iconFolder, appearance);
        const double nameX = area.left() + 20 + 10;
        drawLine(painter, QRectF(nameX, middle - lineHeight(body) / 2, 104, lineHeight(body)), q(app.name), body,
                 WidgetPalette::label(appearance));
        // The percentage has a fixed 36 at the right edge, so the bars end at the same place in
        // every row however many digits follow them.
        const QRectF percentFrame(area.right() - 36, middle - lineHeight(percentFont) / 2, 36, lineHeight(percentFont));
        const double barLeft = nameX + 104 + 10;
        // The bar gets what the fixed parts leave: 144 on the left for icon, name and gaps, and 46
        // on the right. An area 300 wide gives a bar of 110; below 190 the width stops at zero
        // instead of turning negative.
        const QRectF bar(barLeft, middle - 2, std::max(0.0, percentFrame.left() - 10 - barLeft), 4);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shapes::capsule(bar), WidgetPalette::track(appearance));
        // Starts at the track's own corner and has its height, so the blue part covers the track
        // from the left.
        painter.fillPath(shapes::capsule(QRectF(bar.topLeft(),
                                                QSizeF(WidgetLayout::topAppsFill(bar.width(), app.percent, scale), 4))),
                         WidgetPalette::blue());
        painter.restore();
        drawReading(painter, percentFrame, q(WidgetLayout::appPercentText(app.percent)), percentFont,
                    WidgetPalette::label(appearance), true);
        y += rowHeight + 10;
    }
}

// Works from both ends: the verdict and the chart's heading are placed from the top, the tiles
// from the bottom, and the plot takes the height between them.
void paintToday(QPainter& painter, const QRectF& area, const WidgetSnapshot& snapshot, Appearance appearance)
{
    // The verdict: the badge beside the headline (two lines at most) and, when known, since when.
    const double dot = 26;
    paintStatusDot(painter, area.topLeft(), snapshot.state, dot);
    const QFont headline = systemFont(14, FontWeight::semibold);
    const QFont small = systemFont(12);
    // The texts begin to the right of the badge and wrap in the width that remains, so a second
    // headline line does not slide under the badge.
    const QRectF texts(area.left() + dot + 10, area.top(), area.width() - dot - 10, area.height());
    double textHeight = drawWrapped(painter, texts, q(snapshot.headline), headline, WidgetPalette::label(appearance), 2);
    if (snapshot.since) {
        drawLine(painter, QRectF(texts.left(), texts.top() + textHeight + 2, texts.width(), lineHeight(small)),
                 q(*snapshot.since), small, WidgetPalette::secondary(appearance));
        // Adds the gap and the line just drawn, so the chart's heading moves down only when there
        // is a since line.
        textHeight += 2 + lineHeight(small);
    }
    // The taller of badge and text decides. A one-line headline is lower than the 26-high badge,
    // and going by the text alone would draw the heading over it.
    double y = area.top() + std::max(dot, textHeight) + 12;

    // The chart's heading, with the day's peak at the far end.
    drawLine(painter, QRectF(area.left(), y, area.width(), lineHeight(small)), q(tr("CPU, since midnight")), small,
             WidgetPalette::secondary(appearance));
    if (const std::optional<std::string> peak = WidgetLayout::peakText(snapshot, DateText::localTimeZone()))
        drawReading(painter, QRectF(area.left(), y, area.width(), lineHeight(small)), q(*peak), small,
                    WidgetPalette::secondary(appearance), true);
    y += lineHeight(small) + 12;

    const std::vector<WidgetLayout::Tile> tiles = WidgetLayout::todayTiles(snapshot);
    // The padding of 7 above and below matches the offset at which each tile's reading is drawn.
    // Without tiles the height is zero and the plot grows into their place.
    const double tileHeight = tiles.empty() ? 0 : 7 + readingHeight(18) + 7;
    const QFont hourFont = systemFont(10);
    const double chartBottom = area.bottom() - tileHeight - 12;
    // Leaves 4 and one line under the plot for the hour labels. In an area too low for a chart the
    // height stops at zero, so the grid and bars never get a negative one.
    const QRectF plot(area.left(), y, area.width(), std::max(0.0, chartBottom - y - 4 - lineHeight(hourFont)));

    // Grid lines at the top, in the middle and at the bottom; then one bar per hour on the bottom line.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The lines are 1 high, so the last starts 1 above the bottom to stay inside the plot. In a
    // plot 61 high they start at 0, 30 and 60.
    for (double lineY : {plot.top(), plot.top() + (plot.height() - 1) / 2, plot.bottom() - 1})
        painter.fillRect(QRectF(plot.left(), lineY, plot.width(), 1), WidgetPalette::track(appearance));
    // Bars come with x measured from the plot's left edge and a height to stand on its bottom, so
    // both are shifted into the painter's coordinates below.
    for (const WidgetLayout::ChartBar& bar : WidgetLayout::chartBars(snapshot.cpuByHour, plot.width(), plot.height())) {
        // The colour for a bar that is neither blue nor faint.
        QColor fill = WidgetPalette::track(appearance);
        if (bar.fill == WidgetLayout::ChartBar::Fill::blue)
            fill = WidgetPalette::blue();
        else if (bar.fill == WidgetLayout::ChartBar::Fill::faint)
            fill = withAlpha(WidgetPalette::label(appearance), 0.22);
        painter.fillPath(topRounded(QRectF(plot.left() + bar.x, plot.bottom() - bar.height, bar.width, bar.height), 2),
                         fill);
    }
    painter.restore();

    // Hour labels from the leading to the trailing edge, the gaps between them equal.
    const QStringList hours{QStringLiteral("00"), QStringLiteral("06"), QStringLiteral("12"), QStringLiteral("18"),
                            QStringLiteral("24")};
    double labelsWidth = 0;
    for (const QString& hour : hours)
        labelsWidth += tabularWidth(hourFont, hour);
    // Five labels have four gaps. In a plot 300 wide with labels 12 wide, 60 goes to the labels
    // and each gap is 60, so they start at 0, 72, 144, 216 and 288 and the last ends at the right
    // edge.
    const double gap = (plot.width() - labelsWidth) / (hours.size() - 1);
    double x = plot.left();
    const double labelsY = plot.bottom() + 4;
    for (const QString& hour : hours) {
        drawReading(painter, QRectF(x, labelsY, tabularWidth(hourFont, hour), lineHeight(hourFont)), hour, hourFont,
                    WidgetPalette::secondary(appearance));
        x += tabularWidth(hourFont, hour) + gap;
    }

    // The tiles share the row's width equally.
    if (tiles.empty())
        return;
    const double tileTop = area.bottom() - tileHeight;
    // The return above keeps an empty list away from here, where size() - 1 would wrap round and
    // the division would be by zero. Three tiles in a width of 304 lose 16 to the gaps and get 96
    // each, starting at 0, 104 and 208.
    const double tileWidth = (area.width() - 8 * static_cast<double>(tiles.size() - 1)) / static_cast<double>(tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i) {
        const QRectF tile(area.left() + static_cast<double>(i) * (tileWidth + 8), tileTop, tileWidth, tileHeight);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // A faint wash of the label colour, drawn before the reading so that the text stays on
        // top.
        painter.fillPath(shapes::roundedRect(tile, 9), withAlpha(WidgetPalette::label(appearance), 0.06));
        painter.restore();
        paintReading(painter, QPointF(tile.left() + 10, tile.top() + 7), q(tiles[i].label), q(tiles[i].value), 18,
                     appearance);
    }
}

void paintBatteries(QPainter& painter, const QRectF& area, const WidgetSnapshot& snapshot, Appearance appearance)
{
    const std::vector<WidgetSnapshot::Battery> shown = WidgetLayout::shownBatteries(snapshot.batteries);
    // Tests the list that will be shown, not the snapshot's own, and leaves before the grid sums,
    // which need at least one cell.
    if (shown.empty()) {
        paintNotice(painter, area, WidgetLayout::noBatteriesNotice(), appearance);
        return;
    }
    const int columns = WidgetLayout::batteryColumns(shown.size());
    // Rounds up, so a last row that is not full still counts: five batteries in four columns give
    // (5 + 3) / 4 = 2 rows.
    const int rows = static_cast<int>((shown.size() + columns - 1) / columns);
    const QFont percentFont = systemFont(11, FontWeight::semibold);
    const double ring = 36;
    const double cellHeight = ring + 3 + lineHeight(percentFont);
    // There is one gap fewer than rows, so a single row has none. The sum is needed to centre the
    // grid vertically in the area.
    const double gridHeight = rows * cellHeight + (rows - 1) * 8;
    const double columnWidth = (area.width() - 8 * (columns - 1)) / columns;
    const double top = area.center().y() - gridHeight / 2;
    for (size_t i = 0; i < shown.size(); ++i) {
        const WidgetSnapshot::Battery& battery = shown[i];
        // Cells fill from left to right, then down: with two columns, battery 3 (counted from 0)
        // sits in row 1, column 1.
        const int row = static_cast<int>(i) / columns;
        const int column = static_cast<int>(i) % columns;
        const double centreX = area.left() + column * (columnWidth + 8) + columnWidth / 2;
        const double cellTop = top + row * (cellHeight + 8);
        const QRectF circle(centreX - ring / 2, cellTop, ring, ring);
        // Decided once and used for both the ring and the number, so the two cannot disagree. A
        // low battery turns both orange.
        const bool low = WidgetLayout::isLow(battery.percent);
        const QColor charge = low ? WidgetPalette::orange() : WidgetPalette::green();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        // The full ring comes first, as the track under the charge. A stroke is centred on the
        // circle's edge, so it reaches 1.75 outside the 36-wide frame.
        painter.setPen(QPen(WidgetPalette::track(appearance), 3.5, Qt::SolidLine, Qt::FlatCap));
        painter.drawEllipse(circle);
        // Percentages outside 0 to 100 are held to an empty or a full ring. A charge of 25 gives
        // 0.25, which is 1,440 of the 5,760 sixteenths of a degree in a circle, a quarter turn.
        const double fraction = std::clamp(static_cast<double>(battery.percent) / 100, 0.0, 1.0);
        // Skipped at zero, because the round caps would otherwise leave a dot at the top of an
        // empty ring.
        if (fraction > 0) {
            painter.setPen(QPen(charge, 3.5, Qt::SolidLine, Qt::RoundCap));
            // From the top, clockwise (Qt's angles run anticlockwise in sixteenths of a degree).
            painter.drawArc(circle, 90 * 16, -static_cast<int>(std::lround(fraction * 360 * 16)));
        }
        painter.restore();
        drawSymbol(painter, circle, WidgetLayout::batterySymbol(battery.kind), 13, FontWeight::regular,
                   WidgetPalette::secondary(appearance));
        // Centred under the ring in a frame of the ring's width; a wider text spreads equally to
        // both sides.
        drawReading(painter, QRectF(circle.left(), cellTop + ring + 3, ring, lineHeight(percentFont)),
                    q(WidgetLayout::batteryPercentText(battery.percent)), percentFont,
                    low ? WidgetPalette::orange() : WidgetPalette::label(appearance), false, true);
    }
}

void paintContent(QPainter& painter, const QRectF& area, WidgetKind kind, const WidgetSnapshot& snapshot,
                  const std::optional<std::filesystem::path>& iconFolder, Appearance appearance)
{
    // Has no default branch, so a compiler that checks enum switches can point here when a kind is
    // added.
    switch (kind) {
    case WidgetKind::status:
        paintStatus(painter, area, snapshot, appearance);
        return;
    case WidgetKind::topApps:
        paintTopApps(painter, area, snapshot, iconFolder, appearance);
        return;
    case WidgetKind::today:
        paintToday(painter, area, snapshot, appearance);
        return;
    case WidgetKind::batteries:
        paintBatteries(painter, area, snapshot, appearance);
        return;
    }
}

void paintBody(QPainter& painter, const QRectF& area, WidgetKind kind, const std::optional<WidgetSnapshot>& snapshot,
               double now, const std::optional<std::filesystem::path>& iconFolder, Appearance appearance)
{
    // Stands guard for every *snapshot below: an empty optional must take the notice branch.
    if (WidgetLayout::showsContent(snapshot, now)) {
        // Numbers older than the widgets' refresh say when they are from: on the small status widget in place of
        // its short line (which repeats the word), elsewhere on the content's last line.
        if (const std::optional<std::string> age = WidgetLayout::ageText(*snapshot, now, DateText::localTimeZone())) {
            if (kind == WidgetKind::status) {
                // The snapshot belongs to the caller and is const, so the age replaces the short
                // line in a copy made for this one drawing.
                WidgetSnapshot dated = *snapshot;
                dated.shortText = *age;
                paintContent(painter, area, kind, dated, iconFolder, appearance);
                return;
            }
            const QFont small = systemFont(11);
            const double height = lineHeight(small);
            drawLine(painter, QRectF(area.left(), area.bottom() - height, area.width(), height), q(*age), small,
                     WidgetPalette::secondary(appearance));
            // The content gets a shorter area, so it ends 4 above the age line: in an area 100
            // high with a line of 13 it keeps 83. Layouts that work from the bottom, such as
            // today's tiles, move up with it.
            paintContent(painter, area.adjusted(0, 0, 0, -height - 4), kind, *snapshot, iconFolder, appearance);
            return;
        }
        paintContent(painter, area, kind, *snapshot, iconFolder, appearance);
    } else
        paintNotice(painter, area, WidgetLayout::notOpenNotice(), appearance);
}

// Calls `content` once, before returning, so the callback may safely refer to the caller's local
// variables. The area it gets is in the painter's own coordinates, not relative to the tile.
void paintTile(QPainter& painter, const QRectF& tile, const std::optional<std::string>& title, const QColor& background,
               Appearance appearance, const std::function<void(const QRectF& area)>& content)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shapes::roundedRect(tile, 22), background);
    painter.restore();
    // The margin of 16 applies on all four sides, so a tile 170 by 170 leaves 138 by 138 before
    // any title.
    QRectF area = tile.adjusted(16, 16, -16, -16);
    if (title) {
        const QFont font = systemFont(12, FontWeight::semibold);
        drawLine(painter, area, q(*title), font, WidgetPalette::secondary(appearance));
        // Moves only the top edge; the bottom stays, so the content loses exactly the title's line
        // and a gap of 8. Without a title it keeps the whole inner area.
        area.setTop(area.top() + lineHeight(font) + 8);
    }
    content(area);
}

// Blends the translucent fill over the pane by hand and answers one opaque colour, so a picture
// painted with it needs nothing behind it.
QColor desktopBackground(Appearance appearance)
{
    const QColor pane = Theme::pane.in(appearance);
    const QColor fill = Theme::fill.in(appearance);
    // The fill's own alpha is its share of the mix. At 0.1, a pane component of 1 and a fill
    // component of 0 give 1 × 0.9 + 0 × 0.1 = 0.9.
    const double a = fill.alphaF();
    return QColor::fromRgbF(static_cast<float>(pane.redF() * (1 - a) + fill.redF() * a),
                            static_cast<float>(pane.greenF() * (1 - a) + fill.greenF() * a),
                            static_cast<float>(pane.blueF() * (1 - a) + fill.blueF() * a));
}

} // namespace WidgetPainter
} // namespace quorvel
