/*
 * Builds the processor screen once and then refills its widgets from the model. The constructor
 * creates the cards and lists, connects the model's signals and runs a first refresh(), which
 * pushes the current snapshot through the cpuScreen text functions into the widgets. The chart
 * takes a second path: load() reads history into total_ and featured_, and refreshChart() draws
 * whatever those two hold at that moment. A new range or history tick also starts a load, so
 * range_, total_ and featured_ are shared by both paths. The build functions set the widget
 * pointers and must run before a refresh.
 */
#include "QuorvelApp/Screens/Cpu/CPUScreen.hpp"

#include "QuorvelApp/Design/FittingText.hpp"
#include "QuorvelApp/Design/LinkButton.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/WholeNumber.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Cpu/CPUScreenColors.hpp"
#include "QuorvelApp/Screens/Cpu/CPUScreenContent.hpp"
#include "QuorvelApp/Screens/Cpu/CoreBarsView.hpp"
#include "QuorvelApp/Screens/PartScreens/AppValueRow.hpp"
#include "QuorvelApp/Screens/PartScreens/ExplainerRow.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Screens/PartScreens/SeriesChart.hpp"
#include "QuorvelApp/Screens/PartScreens/StackBar.hpp"
#include "QuorvelApp/Screens/PartScreens/Swatch.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

// The content functions return UTF-8 in std::string, which is what fromStdString expects, so
// characters such as the en dash survive.
QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The number is a string so that an en dash can stand in while there is no data; the smaller
// percent sign follows it in either case.
FittingText::Form readingForm(const std::string& number)
{
    return {{q(number), Fonts::hugeReading, Theme::label, -1.7, 2, 0},
            {QStringLiteral("%"), FontStyle{24, FontWeight::medium}, Theme::label3}};
}

} // namespace

// One line of the now card's split: a swatch, the label and the share at the right.
class CPUSplitRow : public QWidget {
public:
    CPUSplitRow(DynamicColor colour, const std::string& label)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new Swatch(colour, 8, 2), 0, Qt::AlignVCenter);
        row->addWidget(new TextLabel(q(label), Fonts::body13, Theme::label2), 1);
        // A copy of the shared style is changed, so other labels in body13 keep their digits.
        // Digits of equal width stop the share from shifting sideways as it updates.
        FontStyle digits = Fonts::body13;
        digits.tabularDigits = true;
        value_ = new TextLabel(QString(), digits, Theme::label);
        value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(value_);
    }
    void setShare(double share) { value_->setText(q(Format::percent(share, false))); }

private:
    TextLabel* value_;
};

// body_ is built from frame_'s column, so frame_ has to stay declared before it in the class:
// members are initialised in declaration order, whatever order this list has.
CPUScreen::CPUScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), frame_(this, q(quorvel::tr("CPU"))), body_(frame_.column()),
      load_(loadRunner(model), loadExecutor(model))
{
    picker_ = frame_.addRangePicker({PartRange::hour, PartRange::day, PartRange::week}, range_,
                                    [this](PartRange range) { setRange(range); });
    QVBoxLayout* column = frame_.column();
    header_ = new PartHeader({});
    column->addWidget(header_);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(14);
    cards->addWidget(buildNowCard(), 1);
    cards->addWidget(buildCoresCard(), 0);
    column->addLayout(cards);

    auto* lists = new QHBoxLayout;
    lists->setSpacing(20);
    lists->addWidget(buildUsingTheMost(), 1);
    lists->addWidget(buildReadingTheNumbers(), 1);
    column->addLayout(lists);
    column->addStretch(1);

    // Both signals go through scheduleRefresh, which queues the refresh instead of running it
    // inside the signal. The braced list compiles only while the two signals have the same
    // signature.
    for (auto signal : {&AppModel::snapshotChanged, &AppModel::hasDataChanged})
        connect(&model_, signal, this, [this] { body_.scheduleRefresh(this, [this] { refresh(); }); });
    // A new history tick changes nothing but the chart's series, so it starts a load without
    // refilling the other widgets.
    connect(&model_, &AppModel::historyTickChanged, this, [this] { load(); });
    // Has to come last: the refresh helpers use the widget pointers without a null check.
    refresh();
}

// Takes the picker's choice as well as calls from code. The chart is redrawn at once with the
// series already held, on the new time axis, and again when the load for the new range delivers.
void CPUScreen::setRange(PartRange range)
{
    if (range == range_)
        return;
    // Stored before the picker is told, so a callback that brings the same range back ends at the
    // check above.
    range_ = range;
    // fromUtf8 reads up to a terminating zero here, so the raw value's text must be
    // null-terminated.
    picker_->setSelection(QString::fromUtf8(rawValue(range).data()));
    refreshChart();
    load();
}

QWidget* CPUScreen::buildNowCard()
{
    auto* card = new Card(QMargins(20, 20, 20, 20));
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    card->content()->addLayout(row);

    // The reading column has a fixed width, so the chart at the right takes up all the change when
    // the window is resized.
    auto* left = new QWidget;
    left->setFixedWidth(nowColumnWidth);
    auto* now = new QVBoxLayout(left);
    now->setContentsMargins(0, 0, 0, 0);
    now->setSpacing(10);
    now->addWidget(new TextLabel(q(quorvel::tr("Whole Mac, right now")), Fonts::caption12, Theme::label3));
    reading_ = new FittingText({readingForm("\u2013")}, 0.6);
    now->addWidget(reading_);
    split_ = new StackBar({}, 8);
    now->addWidget(split_);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(6);

    // refreshNowCard() addresses these rows by index: 0 apps, 1 system, 2 short-lived tasks. Their
    // swatches use the same colours as the bar segments set there, so order and colours have to
    // change in both places together.
    splitRows_ = {new CPUSplitRow(Theme::blue, quorvel::tr("Your apps")),
                  new CPUSplitRow(cpuScreenColors::system, quorvel::tr("macOS")),
                  new CPUSplitRow(Theme::chartGrey, quorvel::tr("Short-lived tasks"))};
    for (CPUSplitRow* line : splitRows_)
        rows->addWidget(line);
    now->addLayout(rows);
    now->addSpacing(4);
    loadSentence_ = wrappedText(QString(), Fonts::caption12, Theme::label3);
    now->addWidget(loadSentence_);
    now->addStretch(1);
    row->addWidget(left, 0, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(14);
    rangeHeading_ = new TextLabel(QString(), Fonts::caption12, Theme::label3);
    heading->addWidget(rangeHeading_);
    heading->addStretch(1);
    // The swatch and name sit in a widget of their own, because refreshChart() hides them together
    // and a bare layout has no visibility to switch.
    featuredLegend_ = new QWidget;
    auto* featuredRow = new QHBoxLayout(featuredLegend_);
    featuredRow->setContentsMargins(0, 0, 0, 0);
    featuredRow->setSpacing(6);
    featuredRow->addWidget(new Swatch(Theme::blue, 8, 2), 0, Qt::AlignVCenter);
    featuredName_ = new TextLabel(QString(), Fonts::caption12, Theme::label3);
    featuredRow->addWidget(featuredName_);
    heading->addWidget(featuredLegend_);
    heading->addWidget(legend(Theme::chartGrey, quorvel::tr("Whole Mac")));
    right->addLayout(heading);
    chart_ = new SeriesChart({}, 150);
    right->addWidget(chart_, 1);
    row->addLayout(right, 1);
    return card;
}

QWidget* CPUScreen::buildCoresCard()
{
    auto* card = new Card(QMargins(20, 20, 20, 20));
    coresCard_ = card;
    card->setFixedWidth(coresCardWidth);
    card->content()->setSpacing(14);
    auto* top = new QHBoxLayout;
    top->addWidget(new TextLabel(q(quorvel::tr("Cores")), Fonts::sectionTitle, Theme::label));
    top->addStretch(1);
    top->addWidget(new TextLabel(q(quorvel::tr("Busiest first")), Fonts::caption12, Theme::label3));
    card->content()->addLayout(top);

    coreBars_ = new CoreBarsView;
    card->content()->addWidget(coreBars_);
    // Wrapped in a widget so that refreshCoresCard() can hide both group labels at once.
    coreLabels_ = new QWidget;
    auto* labels = new QHBoxLayout(coreLabels_);
    labels->setContentsMargins(0, 0, 0, 0);
    firstGroupLabel_ = new TextLabel(QString(), Fonts::caption12, Theme::label3);
    labels->addWidget(firstGroupLabel_);
    labels->addStretch(1);
    efficiencyLabel_ = new TextLabel(q(quorvel::tr("Efficiency")), Fonts::caption12, Theme::label3);
    labels->addWidget(efficiencyLabel_);
    card->content()->addWidget(coreLabels_);
    readingCores_ = new TextLabel(q(quorvel::tr("Reading the cores\u2026")), Fonts::caption12, Theme::label3);
    // As high as the bars it stands in for, so the caption below moves little when the first core
    // values arrive.
    readingCores_->setFixedHeight(static_cast<int>(coreBarsLayout::trackHeight));
    card->content()->addWidget(readingCores_);
    coresCaption_ = wrappedText(QString(), Fonts::caption12, Theme::label3);
    card->content()->addWidget(coresCaption_);
    card->content()->addStretch(1);
    return card;
}

QWidget* CPUScreen::buildUsingTheMost()
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* allApps = new LinkButton(q(quorvel::tr("All Apps")), 12);
    connect(allApps, &QAbstractButton::clicked, this, [this] { model_.setScreen(Screen::apps); });
    column->addWidget(
        new SectionHeader(q(quorvel::tr("Using the most")), q(quorvel::tr("Share of your whole Mac")), allApps));
    // Stays empty until refreshRows() has groups to show. Being a layout of its own, it holds the
    // list's place between the header and the stretch each time the list is made again.
    rowsSlot_ = new QVBoxLayout;
    column->addLayout(rowsSlot_);
    column->addStretch(1);
    return section;
}

// The core count goes into the second text once, when the screen is built; refresh() does not
// touch this section. As an example of the first text, 300% counted per core is 300 / 8 = 37.5% of
// a machine with 8 cores.
QWidget* CPUScreen::buildReadingTheNumbers()
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionHeader(q(quorvel::tr("Reading the numbers")),
                                        q(quorvel::tr("Why Quorvel's numbers look smaller"))));
    auto* list = new GroupList;
    list->addRow(new ExplainerRow("info", Theme::blue,
                                  quorvel::tr("Activity Monitor counts one core as 100%, so a busy app can show 300%. "
                                              "Quorvel shows a share of the whole Mac, so everything adds up to 100%."),
                                  true));
    auto* second = new ExplainerRow("chart.bar.fill", cpuScreenColors::grey,
                                    cpuScreen::loadExplainer(model_.machine().coreCount), false);
    list->addRow(second);
    column->addWidget(list);
    column->addStretch(1);
    return section;
}

// Each helper reads the model again, so they do not depend on one another's results.
// refreshChart() moves the time window on with the series at hand; load() then asks for newer
// ones, and their arrival redraws the chart.
void CPUScreen::refresh()
{
    const Snapshot& snapshot = model_.snapshot();
    const MachineInfo& machine = model_.machine();
    frame_.pane()->setSubtitle(q(cpuScreen::coresLine(machine)));
    header_->setContent(cpuScreen::header(snapshot, machine, model_.hasData()));
    refreshNowCard();
    refreshCoresCard();
    refreshRows();
    refreshChart();
    load();
}

void CPUScreen::refreshNowCard()
{
    const Snapshot& snapshot = model_.snapshot();
    const double total = snapshot.system.cpu.total;
    reading_->setForms(
        {readingForm(model_.hasData() ? std::to_string(wholeNumber::rounded(total)) : std::string("\u2013"))});
    const cpuScreen::NowShares shares = cpuScreen::nowShares(snapshot);
    // With a total of 40 split into 25, 10 and 5, the last segment is the idle 60. The lower limit
    // keeps it from going negative when the total reads above 100.
    split_->setSegments({{shares.apps, Theme::blue},
                         {shares.system, cpuScreenColors::system},
                         {shares.shortTasks, Theme::chartGrey},
                         {std::max(0.0, 100 - total), Theme::fill}});
    splitRows_[0]->setShare(shares.apps);
    splitRows_[1]->setShare(shares.system);
    splitRows_[2]->setShare(shares.shortTasks);
    // Only the row is hidden below the threshold; the segment in the bar above is still passed its
    // share.
    splitRows_[2]->setVisible(shares.shortTasks >= cpuScreen::shortTasksRowFrom);
    loadSentence_->setText(q(cpuScreen::loadSentence(snapshot.system.cpu.load1, model_.machine().coreCount)));
}

// With no core values yet, the bars and their labels give way to the waiting text. The empty bars
// are still passed on, so the view never keeps values from an earlier snapshot.
void CPUScreen::refreshCoresCard()
{
    const MachineInfo& machine = model_.machine();
    const std::vector<double>& perCore = model_.snapshot().system.cpu.perCore;
    const cpuScreen::CoreBars bars = cpuScreen::coreBars(perCore, machine);
    const bool empty = perCore.empty();
    coreBars_->setVisible(!empty);
    coreLabels_->setVisible(!empty);
    readingCores_->setVisible(empty);
    // The wording follows what coreBars() did with the values, not the machine's core counts, so a
    // reading that could not be split is labelled as one group.
    firstGroupLabel_->setText(q(bars.split() ? quorvel::tr("Performance") : quorvel::tr("All cores")));
    efficiencyLabel_->setVisible(bars.split());
    coresCaption_->setText(q(cpuScreen::coresCaption(bars, machine)));
    coresCard_->setAccessibleName(q(quorvel::tr("Cores")));
    coreBars_->setBars(bars);
}

void CPUScreen::refreshRows()
{
    // These rows point into the snapshot's own groups, so they are used up within this call and
    // not stored.
    const std::vector<cpuScreen::AppRow> rows = cpuScreen::usingTheMost(model_.snapshot().apps);
    if (rows.size() != appRows_.size()) {
        // The number of rows changed: the list is made again; otherwise the rows show the new groups in place.
        if (rowsList_ != nullptr) {
            // deleteLater() waits for the event loop, so the old list is hidden first; otherwise
            // it could show beside its replacement until then.
            rowsList_->hide();
            rowsList_->deleteLater();
            rowsList_ = nullptr;
        }
        // The old row pointers belong to the list that is going away and must not be used again.
        // With no groups left, the vector stays empty and rowsList_ stays null.
        appRows_.clear();
        if (!rows.empty()) {
            rowsList_ = new GroupList;
            for (size_t i = 0; i < rows.size(); ++i) {
                auto* row = new AppValueRow(model_, *rows[i].group, rows[i].detail, rows[i].value, i == 0);
                appRows_.push_back(row);
                rowsList_->addRow(row);
            }
            rowsSlot_->addWidget(rowsList_);
        }
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i)
        appRows_[i]->show(*rows[i].group, rows[i].detail, rows[i].value);
}

// Called on each refresh, on a range change and when a load delivers. The window always ends at
// the current time, so equal series still move left between two calls.
void CPUScreen::refreshChart()
{
    const double now = model_.services().clock->now();
    const AppGroup* top = cpuScreen::topApp(model_.snapshot().apps);
    rangeHeading_->setText(q(partRange::heading(range_)));
    // The legend needs both an app to name and points to draw; before the first load delivers,
    // featured_ is empty and the legend stays hidden.
    const bool showFeatured = top != nullptr && !featured_.empty();
    featuredLegend_->setVisible(showFeatured);
    if (top)
        featuredName_->setText(q(top->name));
    SeriesChart::Content content;
    // Both series are shares of the whole machine, which is why one axis from 0 to 100 serves
    // them.
    content.series = {{total_, Theme::label3, true, 0.9}, {featured_, Theme::blue, true, 1}};
    content.from = now - partRange::span(range_);
    content.to = now;
    content.top = 100;
    content.guides = {{50, "50%"}, {25, "25%"}};
    content.emptyText = quorvel::tr("The line fills in as Quorvel watches.");
    content.endsNow = true;
    chart_->setContent(std::move(content));
}

// Captures everything the read needs by value and hands it to load_ with a key. The read itself
// touches no member of the screen; only the delivery step does.
void CPUScreen::load()
{
    const std::shared_ptr<HistoryStore> store = model_.historyStore();
    if (!store)
        return;
    const AppGroup* top = cpuScreen::topApp(model_.snapshot().apps);
    const std::string key = cpuScreen::loadKey(rawValue(range_), model_.historyTick(), top);
    // Only the id is copied, because the pointer from topApp() is good only as long as the
    // snapshot's groups are.
    const std::optional<std::string> topID = top ? std::optional<std::string>(top->id) : std::nullopt;
    const int cores = std::max(model_.machine().coreCount, 1);
    const Clock* clock = model_.services().clock;
    const PartRange range = range_;
    load_.start(
        key,
        [store, topID, cores, clock, range] {
            // The time is taken when the read runs, and the same from, now and bucket go to each
            // query. featuredShares() pairs points and recorded minutes by exact bucket start, so
            // the queries must share one window.
            const double now = clock->now();
            const double from = now - partRange::span(range);
            const double bucket = partRange::bucket(range);
            History read;
            read.total = store->series(HistoryMetric::systemCPU, from, now, bucket, std::nullopt, now);
            if (topID)
                read.featured = cpuScreen::featuredShares(
                    store->series(HistoryMetric::cpu, from, now, bucket, topID, now),
                    store->recordedMinutes(from, now, bucket, now), bucket, cores);
            return read;
        },
        [this](History read) {
            // Both series are replaced together. Without a top app the new featured series is
            // empty, which clears the earlier app's line.
            total_ = std::move(read.total);
            featured_ = std::move(read.featured);
            refreshChart();
        });
}

} // namespace quorvel
