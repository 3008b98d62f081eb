/*
 * Lays out a title with a subtitle, two colour legends, the chart and a footnote, all built once
 * in the constructor. After that only show() changes anything: it passes one card to both the
 * subtitle and the chart, so the total and the bars come from the same data.
 */
#include "QuorvelApp/Screens/Agents/TokensCard.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Screens/Agents/TokenChart.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// An 8-point rounded square of the colour.
class LegendSwatch : public QWidget {
public:
    explicit LegendSwatch(DynamicColor color) : color_(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is resolved on each paint, so a repaint after a change of appearance picks up
        // the right shade.
        painter.fillPath(shapes::roundedRect(QRectF(rect()), 2), color_.in(appearanceOf(this)));
    }

private:
    DynamicColor color_;
};

// The item is returned without a parent; the layout it is added to gives it one once installed in
// a widget.
QWidget* legend(DynamicColor color, const std::string& name)
{
    auto* item = new QWidget;
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new LegendSwatch(color), 0, Qt::AlignVCenter);
    row->addWidget(new TextLabel(q(name), Fonts::caption12, Theme::label3), 0, Qt::AlignVCenter);
    return item;
}

} // namespace

TokensCard::TokensCard(QWidget* parent) : Card(QMargins(20, 18, 20, 18), parent)
{
    QVBoxLayout* column = content();
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new TextLabel(q(quorvel::tr("Tokens today")), Fonts::sectionTitle, Theme::label));
    subtitle_ = new TextLabel(QString(), Fonts::caption12, Theme::label3);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    auto* legends = new QHBoxLayout;
    legends->setSpacing(12);
    // These two colours have to match the ones TokenChart::paintColumn() fills its segments with,
    // or the legend would name the wrong bars.
    legends->addWidget(legend(Theme::blue, quorvel::tr("Claude Code")));
    legends->addWidget(legend(Theme::chartGrey, quorvel::tr("Codex")));
    header->addLayout(legends);
    // This looks the layout up among the header's items, so it takes effect only after addLayout()
    // above.
    header->setAlignment(legends, Qt::AlignTop);
    column->addLayout(header);

    chart_ = new TokenChart;
    column->addWidget(chart_);
    column->addWidget(wrappedText(
        q(quorvel::tr("New tokens in and out. Context the agent re-reads from its cache isn't counted.")),
        Fonts::caption12, Theme::label3));
    // Spare height collects under the footnote instead of spreading the parts above it.
    column->addStretch(1);
}

void TokensCard::show(const agentsScreen::TokenCard& card)
{
    subtitle_->setText(q(card.subtitle));
    chart_->show(card);
}

} // namespace quorvel
