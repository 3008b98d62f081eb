/*
 * Builds the CPU card once and afterwards only changes what its widgets show. The constructor lays
 * out the header, chart and legend and then connects three model signals, which lead to refresh()
 * by way of body_.scheduleRefresh(). refresh() picks one subject from the verdict and the snapshot
 * and passes it to the icon, caption, chart and legend, so all four speak of the same app.
 */
#include "QuorvelApp/Screens/Overview/CPUChartCard.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Overview/CPUChartContent.hpp"
#include "QuorvelApp/Screens/Overview/MinuteBarChart.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QPainter>

namespace quorvel {

namespace {

class LegendSwatch : public QWidget {
public:
    explicit LegendSwatch(DynamicColor color) : color_(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is resolved at each paint, so a repaint is enough to follow a change of
        // appearance.
        painter.fillPath(shapes::roundedRect(QRectF(rect()), 2), color_.in(appearanceOf(this)));
    }

private:
    DynamicColor color_;
};

} // namespace

CPUChartCard::CPUChartCard(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), body_(new QVBoxLayout(this))
{
    layout()->setContentsMargins(0, 0, 0, 0);
    setFixedWidth(cardWidth);

    // The card and its parts are made without a parent; Qt gives them one when their layouts are
    // installed on a widget.
    auto* card = new Card(QMargins(20, 18, 20, 18));
    QVBoxLayout* column = card->content();
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    icon_ = new AppIcon(std::nullopt, false, 28);
    header->addWidget(icon_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    // Qualified because inside a QWidget a plain tr would find QObject::tr instead of the app's
    // own strings.
    titles->addWidget(new TextLabel(QString::fromStdString(quorvel::tr("CPU, last 30 minutes")), Fonts::sectionTitle, Theme::label));
    caption_ = new TextLabel(QString(), Fonts::caption12, Theme::label3);
    titles->addWidget(caption_);
    header->addLayout(titles, 1);
    column->addLayout(header);

    // Starts empty; the refresh() at the end of the constructor supplies the bars.
    chart_ = new MinuteBarChart({}, std::nullopt, 0);
    column->addWidget(chart_);

    // The subject's entry shows only while there is a subject.
    auto* legends = new QHBoxLayout;
    legends->setSpacing(14);
    auto* subject = new QHBoxLayout;
    subject->setSpacing(6);
    subjectSwatch_ = new LegendSwatch(Theme::blue);
    subject->addWidget(subjectSwatch_);
    subjectName_ = new TextLabel(QString(), Fonts::caption12, Theme::label3);
    subject->addWidget(subjectName_);
    legends->addLayout(subject);
    auto* others = new QHBoxLayout;
    others->setSpacing(6);
    others->addWidget(new LegendSwatch(Theme::chartGrey));
    others->addWidget(new TextLabel(QString::fromStdString(quorvel::tr("Everything else")), Fonts::caption12, Theme::label3));
    legends->addLayout(others);
    legends->addStretch(1);
    column->addLayout(legends);
    body_.replace(card);

    // Bars, verdict and app list arrive through separate signals, and the card depends on all
    // three. With this as context, Qt drops the connections when the card is destroyed.
    for (auto signal : {&AppModel::timelineChanged, &AppModel::verdictChanged, &AppModel::snapshotChanged})
        connect(&model_, signal, this, [this] { body_.scheduleRefresh(this, [this] { refresh(); }); });
    // The signals report later changes only, so the first content is set here, once the widgets
    // that refresh() writes to exist.
    refresh();
}

void CPUChartCard::refresh()
{
    const Verdict& verdict = model_.verdict();
    const Timeline& timeline = model_.timeline();
    // Held as a copy for the rest of the refresh, and empty when the snapshot has no groups.
    const std::optional<AppGroup> subject = cpuChart::subject(verdict, model_.snapshot().apps);

    const bool thisMac = subject && subject->isSystemRow();
    icon_->setSource(subject ? subject->bundlePath : std::nullopt, thisMac);
    caption_->setText(QString::fromStdString(cpuChart::caption(timeline, subject, verdict, model_.startedAt())));
    // Without a subject the chart gets no id to pick out, and the legend's first entry is hidden
    // below to match.
    chart_->setData(timeline.bars(), subject ? std::optional<std::string>(subject->id) : std::nullopt,
                    model_.services().clock->now());
    subjectSwatch_->setVisible(subject.has_value());
    subjectName_->setVisible(subject.has_value());
    subjectName_->setText(subject ? QString::fromStdString(subject->name) : QString());
}

} // namespace quorvel
