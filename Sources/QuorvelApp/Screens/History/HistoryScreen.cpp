/*
 * Runs the History screen as a cycle: a change of range, measure or history tick calls load, which
 * builds a HistoryView from copied inputs and hands it to show. That stores the view, updates the
 * subtitle and replaces the whole body with new widgets. The pane and range picker are made once
 * and persist, while the metric picker, chart and lists are recreated with each result. Choices
 * therefore live in range_ and metric_, not in the widgets. Until the first result arrives, the
 * body holds only a spinner.
 */
#include "QuorvelApp/Screens/History/HistoryScreen.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/ClearScrollArea.hpp"
#include "QuorvelApp/Design/ClockTime.hpp"
#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/History/HistoryChart.hpp"
#include "QuorvelApp/Screens/History/HistoryScreenContent.hpp"
#include "QuorvelApp/Screens/History/PinBadge.hpp"
#include "QuorvelApp/Screens/PartScreens/PartScreenFrame.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Creating the layout with an owner installs it on that widget, so the owner must not have a
// layout already. Margins are cleared because Qt would otherwise add the style's default ones and
// nested columns would drift inwards.
QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The small turning arc while the first model is built.
class Spinner : public QWidget {
public:
    Spinner()
    {
        setFixedSize(18, 18);
        timer_.setInterval(50);
        // Each tick turns the arc by 30 degrees, so twelve ticks of 50 ms make a full turn in 600
        // ms. The modulo keeps the angle between 0 and 359.
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 30) % 360;
            update();
        });
        timer_.start();
        setAccessibleName(q(quorvel::tr("Reading your history\u2026")));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::label3.in(appearanceOf(this)), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise when positive, so the
        // negated start turns the arc clockwise. The 270 degrees leave a quarter open, and the
        // inset of 2 keeps the pen's width inside the 18-point widget.
        painter.drawArc(QRectF(2, 2, 14, 14), -angle_ * 16, 270 * 16);
    }

private:
    QTimer timer_;
    int angle_ = 0;
};

// A legend item: an 8-point rounded square of the colour and its text.
class LegendSwatch : public QWidget {
public:
    explicit LegendSwatch(double opacity) : opacity_(opacity) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is looked up during painting, so a repaint after an appearance change uses
        // the right variant.
        QColor color = Theme::blue.in(appearanceOf(this));
        color.setAlphaF(color.alphaF() * opacity_);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    double opacity_;
};

// The item is returned without a parent; the layout it is added to takes it over. A faint item
// gets a swatch at 0.4 opacity, telling the total apart from the highlighted app.
QWidget* legendItem(const historyScreen::LegendItem& item)
{
    auto* widget = new QWidget;
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new LegendSwatch(item.faint ? 0.4 : 1.0));
    row->addWidget(new TextLabel(q(item.text), Fonts::caption12, Theme::label3));
    return widget;
}

// A fixed width with right alignment lines up the figures of separate rows, which share no grid
// layout.
TextLabel* fixedWidth(const std::string& text, const FontStyle& font, DynamicColor color, int width)
{
    auto* label = new TextLabel(q(text), font, color);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedWidth(width);
    return label;
}

} // namespace

// The order matters: the pane, picker and body slot are made first, then the waiting state is
// shown, and load comes last because its result goes through show, which uses pane_ and body_.
HistoryScreen::HistoryScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), body_(nullptr), load_(loadRunner(model), loadExecutor(model))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pane_ = new Pane(q(quorvel::tr("History")));
    outer->addWidget(pane_);

    std::vector<SegmentedPicker::Option> options;
    for (const historyScreen::RangeChoice& choice : historyScreen::ranges())
        options.push_back({static_cast<int>(choice.range), q(choice.title)});
    rangePicker_ = new SegmentedPicker(std::move(options), static_cast<int>(range_));
    // Options carry the enum as an integer, so the selected value is cast straight back to a
    // Range. The two casts must stay in step.
    rangePicker_->setOnSelect([this](const QVariant& value) { setRange(static_cast<HistoryView::Range>(value.toInt())); });
    pane_->tools()->addWidget(rangePicker_);

    auto* content = new QWidget;
    QVBoxLayout* stack = column(content, 0);
    stack->setContentsMargins(24, 6, 28, 24);
    auto* slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(slot);
    // The body has a layout of its own above the stretch, so replacing it leaves the margins and
    // the stretch in place, and short content stays at the top.
    body_ = SectionBody(slot);
    stack->addStretch(1);

    auto* scroll = clearScrollArea(content);
    pane_->content()->addWidget(scroll, 1);

    pane_->setSubtitle(q(historyScreen::subtitle(view_, clockTime::weekdayDateTime)));
    body_.replace(buildBody());
    // Passing this as the context object makes Qt drop the connection when the screen is
    // destroyed.
    connect(&model_, &AppModel::historyTickChanged, this, [this] { load(); });
    load();
}

// Also moves the picker's selection, so a call from code shows the same choice as a click. The old
// view stays visible until the new one arrives, so range() can briefly differ from view()->range.
void HistoryScreen::setRange(HistoryView::Range range)
{
    range_ = range;
    rangePicker_->setSelection(static_cast<int>(range));
    load();
}

// Touches no picker, as the metric picker belongs to the replaceable body: a click marks its own
// picker, and a later rebuild reads metric_.
void HistoryScreen::setMetric(HistoryMetric metric)
{
    metric_ = metric;
    load();
}

void HistoryScreen::load()
{
    // No store (history is off for this run): the screen keeps what it shows, the loading state at first.
    std::shared_ptr<HistoryStore> store = model_.historyStore();
    if (!store)
        return;
    // The inputs are copied into locals so that the build lambda needs no access to the screen,
    // whose fields may change while it runs. The shared pointer keeps the store alive for the
    // build; the clock is a plain pointer and must outlive it.
    const HistoryView::Range range = range_;
    const HistoryMetric metric = metric_;
    const Clock* clock = model_.services().clock;
    const int cores = model_.machine().coreCount;
    const std::uint64_t memory = model_.machine().memoryBytes;
    // The key joins range, measure and tick, so a change in one of them makes a different load.
    // The second function builds the view; the third brings it back to the screen.
    load_.start(
        historyScreen::loadKey(range, metric, model_.historyTick()),
        [store, range, metric, clock, cores, memory] {
            // The time is read when the build runs, not when it was requested, so a build that had
            // to wait still ends at the current moment.
            return HistoryView::build(*store, range, metric, clock->now(), cores, memory);
        },
        [this](HistoryView view) { show(std::move(view)); });
}

// view_ has to be set first, since both the subtitle and buildBody read it. applied_ goes up once
// per delivered view.
void HistoryScreen::show(HistoryView view)
{
    view_ = std::move(view);
    ++applied_;
    pane_->setSubtitle(q(historyScreen::subtitle(view_, clockTime::weekdayDateTime)));
    body_.replace(buildBody());
}

QWidget* HistoryScreen::buildBody()
{
    auto* body = new QWidget;
    QVBoxLayout* stack = column(body, 22);
    // The build functions below dereference view_ without checking, so this early return is what
    // lets them assume a view exists.
    if (!view_) {
        auto* waiting = new QWidget;
        waiting->setMinimumHeight(300);
        auto* centre = new QVBoxLayout(waiting);
        centre->addWidget(new Spinner, 0, Qt::AlignCenter);
        stack->addWidget(waiting);
        return body;
    }
    stack->addWidget(buildHeadline());
    stack->addWidget(buildChartBlock());
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    // The incident list takes the width left over by the 400-point app list. Top alignment stops
    // the shorter of the two from being stretched or centred against the taller.
    row->addWidget(buildWhatHappened(), 1, Qt::AlignTop);
    QWidget* top = buildTopApps();
    top->setFixedWidth(400);
    row->addWidget(top, 0, Qt::AlignTop);
    stack->addLayout(row);
    return body;
}

QWidget* HistoryScreen::buildHeadline()
{
    auto* block = new QWidget;
    QVBoxLayout* lines = column(block, 6);
    auto* headline = new TextLabel(q(view_->headline), FontStyle{20, FontWeight::bold}, Theme::label);
    headline->setTracking(-0.36);
    // The headline's length varies with the data, so it may break into lines instead of forcing
    // the window wider.
    headline->setWrapping(true);
    headline->setAccessibleDescription(QStringLiteral("heading"));
    lines->addWidget(headline);
    lines->addWidget(wrappedText(q(view_->detail), Fonts::bodyLarge, Theme::label2));
    return block;
}

QWidget* HistoryScreen::buildChartBlock()
{
    auto* block = new QWidget;
    QVBoxLayout* lines = column(block, 12);
    auto* top = new QHBoxLayout;
    std::vector<SegmentedPicker::Option> options;
    for (const historyScreen::MetricChoice& choice : historyScreen::metrics())
        options.push_back({static_cast<int>(choice.metric), q(choice.title)});
    auto* picker = new SegmentedPicker(std::move(options), static_cast<int>(metric_));
    // The picker marks the new choice itself because the body is not rebuilt until the result
    // arrives; without this the click would show no effect until then.
    picker->setOnSelect([this, picker](const QVariant& value) {
        picker->setSelection(value);
        setMetric(static_cast<HistoryMetric>(value.toInt()));
    });
    picker->setObjectName(QStringLiteral("metricPicker"));
    top->addWidget(picker);
    top->addStretch(1);
    top->setSpacing(14);
    for (const historyScreen::LegendItem& item : historyScreen::legend(*view_))
        top->addWidget(legendItem(item));
    lines->addLayout(top);
    // The chart receives its own copy of the view, so it does not depend on view_ after this. The
    // calendar is passed by reference and belongs to the services.
    auto* chart = new HistoryChart(*view_, *model_.services().calendar);
    chart->setFixedHeight(300);
    lines->addWidget(chart);
    if (auto note = historyScreen::note(*view_))
        lines->addWidget(wrappedText(q(*note), Fonts::caption12, Theme::label3));
    return block;
}

QWidget* HistoryScreen::buildWhatHappened()
{
    auto* block = new QWidget;
    QVBoxLayout* lines = column(block, 10);
    lines->addWidget(new TextLabel(q(quorvel::tr("What happened")), Fonts::sectionTitle, Theme::label));
    auto* list = new GroupList;
    // An empty list still gets one row with a sentence, so the section does not look broken or
    // half loaded.
    if (view_->pins.empty()) {
        auto* row = new GroupRow(true, 52);
        row->content()->addWidget(
            new TextLabel(q(historyScreen::nothingStoodOut(view_->range)), Fonts::body13, Theme::label2));
        row->content()->addStretch(1);
        list->addRow(row);
    }
    const AppServices& services = model_.services();
    for (std::size_t i = 0; i < view_->pins.size(); ++i) {
        const HistoryView::Pin& pin = view_->pins[i];
        auto* row = new GroupRow(i == 0, 16);
        // The badge shows the same pin.id that the chart paints at the incident's position, which
        // links each row to its marker.
        row->content()->addWidget(new PinBadge(pin.id));
        row->content()->addWidget(new AppIcon(pin.incident.bundlePath, !pin.incident.bundlePath, 26));
        auto* text = new QWidget;
        QVBoxLayout* textLines = column(text, 1);
        // "Today" and "Yesterday" are judged at the time of this rebuild, so they move on after
        // midnight with the next applied view.
        const std::string when = historyScreen::when(pin.incident.start, services.clock->now(), *services.calendar,
                                                     clockTime::shortTime, clockTime::weekday);
        textLines->addWidget(
            new TextLabel(q(trf("%@ \u00B7 %@", when, pin.incident.title)), Fonts::body13, Theme::label));
        textLines->addWidget(new TextLabel(q(historyScreen::caption(pin.incident)), Fonts::caption12, Theme::label3));
        // Ignored makes the layout disregard the text's preferred width. A long title then takes
        // only the space left in the row instead of pushing the list wider.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->content()->addWidget(text, 1);
        list->addRow(row);
    }
    lines->addWidget(list);
    return block;
}

// Lists the apps in the order the model gives them; no sorting happens here. The header labels and
// the figures in the rows are separate fixed-width columns, so a change to one width should be
// checked against the other.
QWidget* HistoryScreen::buildTopApps()
{
    auto* block = new QWidget;
    QVBoxLayout* lines = column(block, 10);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(new TextLabel(q(historyScreen::topAppsTitle(view_->range)), Fonts::sectionTitle, Theme::label));
    header->addStretch(1);
    header->addWidget(fixedWidth(quorvel::tr("CPU time"), Fonts::caption12, Theme::label3, 70));
    TextLabel* energy = fixedWidth(quorvel::tr("Energy"), Fonts::caption12, Theme::label3, 66);
    energy->setToolTip(q(quorvel::tr("Each app's part of all the energy your apps used in this range.")));
    header->addWidget(energy);
    lines->addLayout(header);

    auto* list = new GroupList;
    if (view_->topApps.empty()) {
        auto* row = new GroupRow(true, 52);
        row->content()->addWidget(
            new TextLabel(q(quorvel::tr("No app has used a minute of CPU yet.")), Fonts::body13, Theme::label2));
        row->content()->addStretch(1);
        list->addRow(row);
    }
    // Works on a copy of the body font, leaving the shared style alone. Tabular digits have equal
    // widths, so figures line up from row to row.
    FontStyle numbers = Fonts::body13;
    numbers.tabularDigits = true;
    for (std::size_t i = 0; i < view_->topApps.size(); ++i) {
        const HistoryView::TopApp& app = view_->topApps[i];
        auto* row = new GroupRow(i == 0, 50);
        row->setMinimumHeight(44);
        QHBoxLayout* items = row->content();
        items->setSpacing(12);
        items->addWidget(new AppIcon(app.app.bundlePath, app.app.kind == "macos", 22));
        auto* name = new TextLabel(q(app.app.name), Fonts::body13, Theme::label);
        // As with the incidents, a long app name gives way so that the two figure columns keep
        // their place.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        items->addWidget(name, 1);
        items->addSpacing(4);
        const std::string hours = historyScreen::hours(app.cpuSeconds);
        const std::string share = historyScreen::energy(app.energyShare);
        items->addWidget(fixedWidth(hours, numbers, Theme::label, 60));
        items->addWidget(fixedWidth(share, numbers, Theme::label, 56));
        // Name, CPU time and energy share are joined into one accessible name, using the same
        // strings as the visible cells so the two cannot differ.
        row->setAccessibleName(q(app.app.name + ", " + hours + ", " + share));
        list->addRow(row);
    }
    lines->addWidget(list);
    return block;
}

} // namespace quorvel
