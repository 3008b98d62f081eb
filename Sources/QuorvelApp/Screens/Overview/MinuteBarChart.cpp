/*
 * Draws the minute bars and repaints as little as it can when data arrives. setData stores the new
 * values, and invalidateChanged lays them out, compares the result with the layout kept in
 * laidOut_ and asks for a repaint of the difference. paintEvent then makes its own layout from the
 * same fields and skips bars and text outside the area being repainted. Resizing refreshes the
 * kept layout, so the next comparison is between layouts of one size.
 */
#include "QuorvelApp/Screens/Overview/MinuteBarChart.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/TabularText.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/Overview/MinuteBarLayout.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

namespace quorvel {

namespace {

QRectF rectOf(const MinuteBarLayout::Rect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

} // namespace

MinuteBarChart::MinuteBarChart(std::vector<Timeline::Minute> bars, std::optional<std::string> subjectID, double now,
                               QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(chartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(MinuteBarLayout::accessibilityLabel()));
    // No layout is kept at this point, so this first call asks for a full repaint.
    setData(std::move(bars), std::move(subjectID), now);
}

void MinuteBarChart::setData(std::vector<Timeline::Minute> bars, std::optional<std::string> subjectID, double now)
{
    bars_ = std::move(bars);
    subjectID_ = std::move(subjectID);
    now_ = now;
    setAccessibleDescription(QString::fromStdString(MinuteBarLayout::accessibilityValue(bars_)));
    // Must come last, since it lays out the chart from the three fields set above.
    invalidateChanged();
}

// The comparison has three outcomes: no value repaints everything, an empty list repaints nothing,
// and a filled list repaints just those bars.
void MinuteBarChart::invalidateChanged()
{
    MinuteBarLayout next = MinuteBarLayout::make(bars_, subjectID_, width(), height(), now_);
    const std::optional<std::vector<MinuteBarLayout::Rect>> changed =
        laidOut_ ? MinuteBarLayout::changedArea(*laidOut_, next) : std::nullopt;
    // Replaced only after the comparison above, which still needs the old layout.
    laidOut_ = std::move(next);
    if (!changed) {
        update();
        return;
    }
    // In a chart 300 wide the newest bar spans x 292 to 298, so the area asked for spans 291 to
    // 299. toAlignedRect rounds outwards, so fractional edges are covered as well.
    QRegion region;
    // A pixel around each bar for the antialiased edges.
    for (const MinuteBarLayout::Rect& rect : *changed)
        region += rectOf(rect).adjusted(-1, -1, 1, 1).toAlignedRect();
    if (!region.isEmpty())
        update(region);
}

void MinuteBarChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new size repaints the whole chart anyway; the next data is compared at this size.
    laidOut_ = MinuteBarLayout::make(bars_, subjectID_, width(), height(), now_);
}

QSize MinuteBarChart::sizeHint() const
{
    return {300, chartHeight};
}

void MinuteBarChart::paintEvent(QPaintEvent* event)
{
    const MinuteBarLayout layout = MinuteBarLayout::make(bars_, subjectID_, width(), height(), now_);
    // Only what lies in the repainted area is drawn (text is costly to lay out even where it is clipped away).
    const QRegion& dirty = event->region();
    // Grows the rectangle by the same pixel as invalidateChanged does. Keep the two in step, or a
    // bar whose edge was cleared might not be drawn again.
    const auto inDirty = [&](const QRectF& rect) {
        return dirty.intersects(rect.adjusted(-1, -1, 1, 1).toAlignedRect());
    };
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const double plot = layout.plotHeight;
    // Both lines are painted before the bars so that the bars cover them. At the fixed height of
    // 150 the plot is 130 high, which puts the lines at 65 and 130; the half pixel centres each on
    // its height.
    painter.fillRect(QRectF(0, plot / 2 - 0.5, width(), 1), Theme::chartGrid.in(appearance));
    painter.fillRect(QRectF(0, plot - 0.5, width(), 1), Theme::chartGrid.in(appearance));

    QFont small = systemFont(10, FontWeight::medium);
    painter.setFont(small);
    painter.setPen(Theme::label3.in(appearance));
    const QFontMetricsF metrics(small);
    const QString fifty = QStringLiteral("50%");
    // Centred at x 12, just above the 50 % line.
    const QPointF fiftyOrigin(12 - metrics.horizontalAdvance(fifty) / 2, plot / 2 - 8 + metrics.ascent() / 2 - 1);
    if (inDirty(QRectF(fiftyOrigin.x(), fiftyOrigin.y() - metrics.ascent(), metrics.horizontalAdvance(fifty),
                       metrics.height())))
        painter.drawText(fiftyOrigin, fifty);

    const QColor grey = Theme::chartGrey.in(appearance);
    const QColor blue = Theme::blue.in(appearance);
    for (const MinuteBarLayout::Bar& bar : layout.bars) {
        // Testing the grey bar is enough for both: the blue one has the same x, width and baseline
        // and is never taller.
        if (!inDirty(rectOf(bar.total)))
            continue;
        painter.fillPath(shapes::roundedRect(rectOf(bar.total), MinuteBarLayout::cornerRadius), grey);
        if (bar.subject)
            painter.fillPath(shapes::roundedRect(rectOf(*bar.subject), MinuteBarLayout::cornerRadius), blue);
    }

    // The time labels hang below the label gap, clear of the bars standing on the baseline.
    const double labelTop = plot + MinuteBarLayout::labelGap;
    // The labels are drawn last, so returning here skips nothing else. A bar ends at 130 and the
    // labels start at 136, so a repaint of bars alone stops short of them; a changed label time
    // makes the layouts differ and repaints the whole chart.
    if (!inDirty(QRectF(0, labelTop, width(), height() - labelTop)))
        return;
    const double baseline = labelTop + metrics.ascent();
    const QString left = QString::fromStdString(layout.leftLabel());
    const QString middle = QString::fromStdString(layout.middleLabel());
    const QString now = QString::fromStdString(quorvel::tr("Now"));
    drawTabularText(painter, QPointF(0, baseline), left);
    const double leftWidth = tabularWidth(small, left);
    const double middleWidth = tabularWidth(small, middle);
    // With a width of 300 and labels 40, 40 and 20 wide, the gap is 100 and the middle label
    // starts at 140. It is centred between its neighbours, not on the chart.
    const double nowWidth = tabularWidth(small, now);
    // Equal flexible spaces on either side of the middle label.
    const double gap = (width() - leftWidth - middleWidth - nowWidth) / 2;
    drawTabularText(painter, QPointF(leftWidth + gap, baseline), middle);
    drawTabularText(painter, QPointF(width() - nowWidth, baseline), now);
}

} // namespace quorvel
