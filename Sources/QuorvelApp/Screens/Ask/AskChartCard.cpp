/*
 * Lays out two captions above a series chart, then paints the card and the highlight beneath them.
 * The constructor works from the card's own copy of the chart data, which bandRect reads again at
 * each paint. bandRect depends on the chart's current geometry, so its result is meaningful only
 * once the layout has placed the chart. Captions and chart have their accessible names cleared,
 * and the card carries one label for them all.
 */
#include "QuorvelApp/Screens/Ask/AskChartCard.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/ShownText.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Screens/Ask/AskScreenContent.hpp"
#include "QuorvelApp/Screens/PartScreens/SeriesChart.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

SeriesChart::Content chartContent(const AskChart& chart)
{
    SeriesChart::Content content;
    content.series = {SeriesChart::Series{chart.points, Theme::blue, false}};
    content.from = chart.from;
    content.to = chart.to;
    content.top = askScreen::fullScale(chart);
    content.emptyText = quorvel::tr("Quorvel is still collecting this.");
    content.endsNow = false;
    return content;
}

// A caption of the header row; the children of the card are not accessibility elements of their own.
TextLabel* caption(const std::string& text)
{
    FontStyle style = Fonts::caption12;
    style.tabularDigits = true;
    // Made without a parent; the card becomes its parent when the header layout joins the card's
    // column.
    auto* label = new TextLabel(shownText(QString::fromStdString(text)), style, Theme::label3);
    label->setAccessibleName(QString());
    return label;
}

} // namespace

AskChartCard::AskChartCard(const AskChart& chart, QWidget* parent) : QWidget(parent), chart_(chart)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(caption(chart_.title));
    header->addStretch(1);
    header->addWidget(caption(chart_.peak));
    column->addLayout(header);
    // Uses the stored copy, so the caller's chart need not outlive the constructor.
    series_ = new SeriesChart(chartContent(chart_), static_cast<int>(askScreen::chartHeight));
    series_->setFixedHeight(static_cast<int>(askScreen::chartHeight));
    series_->setAccessibleName(QString());
    column->addWidget(series_);
    setAccessibleName(shownText(QString::fromStdString(askScreen::chartAccessibleLabel(chart_))));
    // The card stretches sideways but keeps the height its layout asks for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QRectF AskChartCard::bandRect() const
{
    // geometry is in the card's coordinates, while the band is measured from the chart's own left
    // edge. With the chart at x = 12, a band starting at 60 is returned as starting at 72.
    const QRect plot = series_->geometry();
    auto band = askScreen::highlightBand(chart_, plot.width(), plot.height());
    // No highlight gives an empty rectangle, which paintEvent skips.
    if (!band)
        return {};
    return {plot.left() + band->x, static_cast<double>(plot.top()), band->width, band->height};
}

// A parent paints before its children, so everything drawn here lies under the captions and the
// chart.
void AskChartCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    painter.fillPath(shapes::roundedRect(QRectF(rect()), 10), Theme::pane.in(appearance));
    // Behind the chart, which draws on a clear background; kept to the chart's own area.
    if (QRectF band = bandRect(); !band.isEmpty()) {
        QColor tint = Theme::blue.in(appearance);
        tint.setAlphaF(0.10f);
        painter.setClipRect(series_->geometry());
        painter.fillRect(band, tint);
    }
}

} // namespace quorvel
