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
        painter.fillPath(shapes::roundedRect(QRectF(rect()), 2), color_.in(appearanceOf(this)));
    }

private:
    DynamicColor color_;
};

QLayout* legend(DynamicColor color, const std::string& text)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new LegendSwatch(color));
    row->addWidget(new TextLabel(QString::fromStdString(text), Fonts::caption12, Theme::label3));
    return row;
}

} // namespace

CPUChartCard::CPUChartCard(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), body_(new QVBoxLayout(this))
{
    layout()->setContentsMargins(0, 0, 0, 0);
    setFixedWidth(cardWidth);
    for (auto signal : {&AppModel::timelineChanged, &AppModel::verdictChanged, &AppModel::snapshotChanged})
        connect(&model_, signal, this, [this] { body_.scheduleRefresh(this, [this] { refresh(); }); });
    refresh();
}

void CPUChartCard::refresh()
{
    const Verdict& verdict = model_.verdict();
    const Timeline& timeline = model_.timeline();
    const std::optional<AppGroup> subject = cpuChart::subject(verdict, model_.snapshot().apps);

    auto* card = new Card(QMargins(20, 18, 20, 18));
    QVBoxLayout* column = card->content();
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    const bool thisMac = subject && (subject->kind == AppGroup::Kind::macOS || subject->kind == AppGroup::Kind::subsystem);
    header->addWidget(new AppIcon(subject ? subject->bundlePath : std::nullopt, thisMac, 28));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(new TextLabel(QString::fromStdString(quorvel::tr("CPU, last 30 minutes")), Fonts::sectionTitle, Theme::label));
    titles->addWidget(new TextLabel(
        QString::fromStdString(cpuChart::caption(timeline, subject, verdict, model_.startedAt())), Fonts::caption12,
        Theme::label3));
    header->addLayout(titles, 1);
    column->addLayout(header);

    column->addWidget(new MinuteBarChart(timeline.bars(), subject ? std::optional<std::string>(subject->id) : std::nullopt,
                                         model_.services().clock->now()));

    auto* legends = new QHBoxLayout;
    legends->setSpacing(14);
    if (subject)
        legends->addLayout(legend(Theme::blue, subject->name));
    legends->addLayout(legend(Theme::chartGrey, quorvel::tr("Everything else")));
    legends->addStretch(1);
    column->addLayout(legends);
    body_.replace(card);
}

} // namespace quorvel
