/*
 * Draws the daily columns from values that storageScreen::dayColumns has already scaled, so this
 * code decides positions, fonts and colours but no bar heights. setColumns stores the columns,
 * describes them for assistive tools and asks for a repaint; paintEvent then works out the whole
 * layout from the current widget size, so a resize needs no extra step.
 */
#include "QuorvelApp/Screens/Storage/WrittenDaysChart.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/ClockTime.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace quorvel {

namespace {

constexpr double labelGap = 6;

QString dayLabel(const storageScreen::DayColumn& column)
{
    return column.isToday ? QString::fromStdString(tr("Today")) : QString::fromStdString(clockTime::weekday(column.day));
}

} // namespace

WrittenDaysChart::WrittenDaysChart(QWidget* parent) : QWidget(parent)
{
    // Of the 110 points, the tallest bar takes 70 and the two label gaps 12, which leaves 28 for
    // the line of text above and the line below. Changing barTop or labelGap means checking this
    // sum.
    setFixedHeight(chartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WrittenDaysChart::setColumns(std::vector<storageScreen::DayColumn> columns)
{
    columns_ = std::move(columns);
    QStringList names;
    // Painted text is invisible to screen readers, so each day goes into the accessible name,
    // including small days that show no value over their bar. The cast relies on dayColumns having
    // clamped the bytes.
    for (const auto& column : columns_)
        names << QString::fromStdString(trf("%@: %@ written", clockTime::fullWeekday(column.day),
                                            Format::disk(static_cast<std::uint64_t>(column.bytes))));
    setAccessibleName(names.join(QStringLiteral(", ")));
    update();
}

void WrittenDaysChart::paintEvent(QPaintEvent*)
{
    if (columns_.empty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    const QFont font = makeFont({10, FontWeight::medium});
    const QFontMetricsF metrics(font);
    const double count = static_cast<double>(columns_.size());
    // The columns share what the gaps leave: seven columns in 434 points get (434 - 84) / 7 = 50
    // each and start at 0, 64, 128 and so on. The minimum of 1 keeps the width positive in a very
    // narrow widget.
    const double width = std::max(1.0, (this->width() - gap * (count - 1)) / count);
    const double lineHeight = metrics.height();
    const double dayTop = height() - lineHeight;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const storageScreen::DayColumn& column = columns_[i];
        const double left = static_cast<double>(i) * (width + gap);
        const double barBottom = dayTop - labelGap;
        const QRectF bar(left, barBottom - column.barHeight, width, column.barHeight);
        // The radius is at most half the height, so a bar of height 3 gets 1.5 instead of 4.
        painter.fillPath(shapes::roundedRect(bar, std::min(4.0, column.barHeight / 2)),
                         (column.isToday ? Theme::blue : Theme::chartGrey).in(appearance));
        painter.setPen(Theme::label3.in(appearance));
        // Set again for each column, because the previous one may have left its smaller value font
        // on the painter.
        painter.setFont(font);
        painter.drawText(QRectF(left - gap / 2, dayTop, width + gap, lineHeight), Qt::AlignCenter, dayLabel(column));
        if (column.value.empty())
            continue;
        // The value shrinks to 0.8 of its size before it is cut.
        QFont valueFont = font;
        const QString value = QString::fromStdString(column.value);
        double size = 10;
        while (size > 8 && QFontMetricsF(valueFont).horizontalAdvance(value) > width + gap / 2) {
            size -= 0.5;
            setLogicalSize(valueFont, size);
        }
        painter.setFont(valueFont);
        const double valueHeight = QFontMetricsF(valueFont).height();
        painter.drawText(QRectF(left - gap / 2, bar.top() - labelGap - valueHeight, width + gap, valueHeight),
                         Qt::AlignCenter, QFontMetricsF(valueFont).elidedText(value, Qt::ElideRight, width + gap));
    }
}

} // namespace quorvel
