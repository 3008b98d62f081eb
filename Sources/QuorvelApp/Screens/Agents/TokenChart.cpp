/*
 * Paints a stacked bar chart from a card that show() stores, along with an accessible name joined
 * from its columns. Bar heights arrive ready made in the card, so nothing is scaled here; they are
 * measured upwards from a baseline at barAreaHeight. columnFrame() is the one place that divides
 * the width, and both painting and the hover lookup go through it, so a tooltip belongs to the bar
 * under the pointer.
 */
#include "QuorvelApp/Screens/Agents/TokenChart.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace quorvel {

namespace {

const FontStyle smallFont{10};

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

double labelHeight()
{
    // Rounded up to whole points and used for both the size hint and the label's box, so the
    // reserved height fits the text.
    return std::ceil(QFontMetricsF(makeFont(smallFont)).height());
}

// A rectangle whose two upper corners are rounded.
QPainterPath topRounded(const QRectF& rect, double radius)
{
    // The radius shrinks for low or narrow bars so the curves stay inside the rectangle: a bar 26
    // wide and 1 high asked for radius 2 gets min(2, 13, 1) = 1.
    const double r = std::min({radius, rect.width() / 2, rect.height()});
    QPainterPath path;
    path.moveTo(rect.bottomLeft());
    path.lineTo(rect.left(), rect.top() + r);
    path.quadTo(rect.topLeft(), QPointF(rect.left() + r, rect.top()));
    path.lineTo(rect.right() - r, rect.top());
    path.quadTo(rect.topRight(), QPointF(rect.right(), rect.top() + r));
    path.lineTo(rect.bottomRight());
    path.closeSubpath();
    return path;
}

} // namespace

TokenChart::TokenChart(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
}

void TokenChart::show(agentsScreen::TokenCard card)
{
    card_ = std::move(card);
    QStringList names;
    for (const agentsScreen::HourColumn& column : card_.columns)
        names << q(column.accessibility);
    setAccessibleName(names.join(QStringLiteral(", ")));
    // A repaint is enough, since the size hint does not depend on the card.
    update();
}

QSize TokenChart::sizeHint() const
{
    return {320, static_cast<int>(std::ceil(barAreaHeight + labelGap + labelHeight()))};
}

QSize TokenChart::minimumSizeHint() const
{
    return {static_cast<int>(trailingInset) + 60, sizeHint().height()};
}

QRectF TokenChart::columnFrame(std::size_t index) const
{
    // The inset on the right is kept free for the grid labels: 38 = gridLabelWidth 32 +
    // gridLabelGap 6. At width 338 six columns share 300, so each gets 50 and index 2 spans 100 to
    // 150. A widget narrower than the inset gives zero width, not a negative one.
    const double usable = std::max(0.0, width() - trailingInset);
    const double share = card_.columns.empty() ? usable : usable / static_cast<double>(card_.columns.size());
    return {share * static_cast<double>(index), 0, share, static_cast<double>(height())};
}

std::optional<std::size_t> TokenChart::columnAt(const QPointF& point) const
{
    // Neighbouring frames share an edge and contains() counts edges as inside, so a point on the
    // border goes to the left column.
    for (std::size_t i = 0; i < card_.columns.size(); ++i)
        if (columnFrame(i).contains(point))
            return i;
    return std::nullopt;
}

bool TokenChart::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        std::optional<std::size_t> index = columnAt(help->pos());
        // The column's rectangle is passed along so that Qt drops the tip when the pointer leaves
        // it, and the next column can show its own.
        if (index && !card_.columns[*index].hover.empty())
            QToolTip::showText(help->globalPos(), q(card_.columns[*index].hover), this,
                               columnFrame(*index).toAlignedRect());
        else
            QToolTip::hideText();
        // Reporting the event as handled keeps QWidget from adding its own tooltip handling.
        return true;
    }
    return QWidget::event(event);
}

void TokenChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The grid keeps its place when there is nothing to scale: it is only not drawn.
    if (card_.gridVisible)
        paintGrid(painter);
    for (std::size_t i = 0; i < card_.columns.size(); ++i)
        paintColumn(painter, card_.columns[i], columnFrame(i));
}

void TokenChart::paintGrid(QPainter& painter) const
{
    const Appearance appearance = appearanceOf(this);
    const QFont font = makeFont(smallFont);
    painter.setFont(font);
    const double lineRight = width() - gridLabelWidth - gridLabelGap;
    const double labelsLeft = width() - gridLabelWidth;
    auto line = [&](double y, const std::string& label) {
        painter.fillRect(QRectF(0, y, std::max(0.0, lineRight), 1), Theme::chartGrid.in(appearance));
        painter.setPen(Theme::label3.in(appearance));
        // The box runs from y - 8 to y + 9, so its middle, y + 0.5, is the middle of the one-point
        // line.
        painter.drawText(QRectF(labelsLeft, y - 8, gridLabelWidth, 17), Qt::AlignRight | Qt::AlignVCenter,
                         q(label));
    };
    line(gridTop, card_.topLabel);
    // The lines start at 4 and 4 + 1 + 59 = 64. Measured from the baseline at 124 that is 120 and
    // 60, the full and the half height.
    line(gridTop + 1 + gridGap, card_.halfLabel);
}

void TokenChart::paintColumn(QPainter& painter, const agentsScreen::HourColumn& column, const QRectF& frame) const
{
    const Appearance appearance = appearanceOf(this);
    const double left = frame.center().x() - barWidth / 2;
    const double bottom = barAreaHeight;
    if (column.claudeHeight <= 0 && column.codexHeight <= 0) {
        const QRectF capsule(left, bottom - 2, barWidth, 2);
        QPainterPath path;
        path.addRoundedRect(capsule, 1, 1);
        painter.fillPath(path, Theme::chartGrid.in(appearance));
    } else {
        // Codex stands on the baseline and Claude Code on top of it: heights 30 and 20 give 94 to
        // 124 and 74 to 94. With no Codex height, codex.top() is the baseline itself, so the blue
        // bar starts there.
        const QRectF codex(left, bottom - column.codexHeight, barWidth, column.codexHeight);
        const QRectF claude(left, codex.top() - column.claudeHeight, barWidth, column.claudeHeight);
        if (column.codexHeight > 0) {
            // The grey segment is the top of the stack only when Claude Code has nothing in that hour.
            if (column.claudeHeight > 0)
                painter.fillRect(codex, Theme::chartGrey.in(appearance));
            else
                painter.fillPath(topRounded(codex, 2), Theme::chartGrey.in(appearance));
        }
        if (column.claudeHeight > 0)
            painter.fillPath(topRounded(claude, 2), Theme::blue.in(appearance));
    }
    painter.setFont(makeFont(smallFont));
    painter.setPen(Theme::label3.in(appearance));
    painter.drawText(QRectF(frame.left(), barAreaHeight + labelGap, frame.width(), labelHeight()),
                     Qt::AlignHCenter | Qt::AlignTop, q(column.label));
}

} // namespace quorvel
