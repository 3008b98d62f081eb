/*
 * Shows memory use as a verdict header, a pressure chart with key figures, a breakdown by segment
 * and a short list of the largest app groups. The constructor builds the widgets once, and
 * refresh() then writes the model's current snapshot into them. History takes a separate path:
 * load() reads the store for the chosen range, stores the result in series_ and minutes_, and
 * redraws the texts and the chart that depend on them. range_, series_ and minutes_ are the state
 * both paths share. The widgets must exist before the first refresh(), because it writes to them
 * without null checks.
 */
#include "QuorvelApp/Screens/Memory/MemoryScreen.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/LinkButton.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Memory/MemoryScreenContent.hpp"
#include "QuorvelApp/Screens/Memory/MemoryVerdict.hpp"
#include "QuorvelApp/Screens/Memory/PressureChart.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Screens/PartScreens/StackBar.hpp"
#include "QuorvelApp/Screens/PartScreens/Swatch.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Works on a copy, so the shared Fonts styles keep their own digit setting. Equal-width digits
// stop a reading from shifting sideways as its value changes.
FontStyle digits(FontStyle font)
{
    font.tabularDigits = true;
    return font;
}

// The bar and the row swatches both take their colour from here, which keeps a segment the same
// colour in both. The return after the switch covers a value outside the enumerators.
DynamicColor segmentColour(memoryScreen::Segment segment)
{
    switch (segment) {
    case memoryScreen::Segment::app: return Theme::blue;
    case memoryScreen::Segment::wired: return fixedColor({88, 86, 214, 1.0});
    case memoryScreen::Segment::compressed: return fixedColor({48, 176, 199, 1.0});
    case memoryScreen::Segment::cached: return fixedColor({174, 174, 178, 1.0});
    case memoryScreen::Segment::free: return Theme::fill;
    }
    return Theme::fill;
}

// A label and its value, 36 high.
QWidget* statRow(const std::string& label, TextLabel*& labelOut, TextLabel*& valueOut)
{
    auto* row = new QWidget;
    row->setFixedHeight(36);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    labelOut = new TextLabel(q(label), Fonts::body13, Theme::label3);
    layout->addWidget(labelOut, 1);
    valueOut = new TextLabel(QString(), digits(Fonts::body13), Theme::label);
    valueOut->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(valueOut);
    return row;
}

// A line on a row's top edge from `inset` to the right end, unless the row is the first.
void paintTopLine(QWidget* row, bool isFirst, double inset)
{
    if (isFirst)
        return;
    QPainter painter(row);
    painter.fillRect(QRectF(inset, 0, row->width() - inset, 1), Theme::separator.in(appearanceOf(row)));
}

} // namespace

// One segment of "What's in memory": swatch, name, size and caption, 38 high.
class MemorySegmentRow : public QWidget {
public:
    // Name and caption are fixed when the row is built; later updates through show() change only
    // the size text and the accessible name.
    MemorySegmentRow(const memoryScreen::SegmentRow& segment, bool isFirst) : isFirst_(isFirst)
    {
        setFixedHeight(38);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(new Swatch(segmentColour(segment.segment), 10, 3, segment.segment == memoryScreen::Segment::free),
                       0, Qt::AlignVCenter);
        auto* name = new TextLabel(q(segment.name), Fonts::body13, Theme::label);
        name->setFixedWidth(104);
        row->addWidget(name);
        size_ = new TextLabel(QString(), digits(Fonts::body13), Theme::label);
        size_->setFixedWidth(64);
        size_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(size_);
        row->addWidget(new TextLabel(q(segment.caption), Fonts::caption12, Theme::label3), 1);
        // These must be stored before show() runs, because it builds the accessible name from
        // them.
        name_ = segment.name;
        caption_ = segment.caption;
        show(segment);
    }
    void show(const memoryScreen::SegmentRow& segment)
    {
        size_->setText(q(segment.size));
        setAccessibleName(q(name_ + ", " + segment.size + ", " + caption_));
    }

protected:
    void paintEvent(QPaintEvent*) override { paintTopLine(this, isFirst_, 0); }

private:
    bool isFirst_;
    std::string name_;
    std::string caption_;
    TextLabel* size_;
};

// One group of "Using the most": icon, name, process count and memory; a click opens it on the Apps screen.
class MemoryAppRow : public QWidget {
public:
    // The row starts out blank and has no group until show() is called. Only its position is fixed
    // here, since isFirst decides whether a separator is painted.
    MemoryAppRow(AppModel& model, bool isFirst) : model_(model), isFirst_(isFirst)
    {
        setMinimumHeight(44);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(12);
        icon_ = new AppIcon(std::nullopt, false, 22);
        row->addWidget(icon_);
        name_ = new TextLabel(QString(), Fonts::body13, Theme::label);
        row->addWidget(name_, 1);
        row->addSpacing(4);
        processes_ = new TextLabel(QString(), Fonts::caption12, Theme::label3);
        row->addWidget(processes_);
        memory_ = new TextLabel(QString(), digits(Fonts::body13), Theme::label);
        memory_->setFixedWidth(72);
        memory_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(memory_);
    }
    void show(const AppGroup& group)
    {
        // A row can be handed a different group on any refresh, so the id is replaced along with
        // the texts and a click opens the group currently shown.
        id_ = group.id;
        icon_->setSource(group.bundlePath, group.isSystemRow());
        name_->setText(q(group.name));
        processes_->setText(q(memoryScreen::processCount(group.processes.size())));
        memory_->setText(q(memoryScreen::memoryText(group)));
        setAccessibleName(name_->text() + QStringLiteral(", ") + processes_->text() + QStringLiteral(", ") +
                          memory_->text());
    }
    const std::string& groupID() const { return id_; }
    const TextLabel* processLabel() const { return processes_; }
    const TextLabel* memoryLabel() const { return memory_; }

protected:
    // 50 is the 16 margin, the 22 icon and the 12 spacing added up, so the separator starts where
    // the name does.
    void paintEvent(QPaintEvent*) override { paintTopLine(this, isFirst_, 50); }
    // QWidget ignores a press by default, which would pass it to the parent and send the matching
    // release there too. Accepting it makes this row receive the release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The click counts on release and only inside the row, so dragging off before letting go
        // cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            model_.showInApps(id_, std::nullopt);
        event->accept();
    }

private:
    AppModel& model_;
    bool isFirst_;
    std::string id_;
    AppIcon* icon_;
    TextLabel* name_;
    TextLabel* processes_;
    TextLabel* memory_;
};

// frame_ is initialised before body_, which takes its column, and that follows the declaration
// order in the class. The widgets are then created from top to bottom, and refresh() comes last
// because it fills all of them.
MemoryScreen::MemoryScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), frame_(this, q(quorvel::tr("Memory"))), body_(frame_.column()),
      load_(loadRunner(model), loadExecutor(model))
{
    picker_ = frame_.addRangePicker({PartRange::day, PartRange::week, PartRange::month}, range_,
                                    [this](PartRange range) { setRange(range); });
    QVBoxLayout* column = frame_.column();
    header_ = new PartHeader({});
    column->addWidget(header_);
    column->addWidget(buildPressureCard());
    auto* lists = new QHBoxLayout;
    lists->setSpacing(20);
    lists->addWidget(buildWhatsInMemory(), 1);
    lists->addWidget(buildUsingTheMost(), 1);
    column->addLayout(lists);
    column->addStretch(1);

    // Snapshot changes and the arrival of first data both need the full refresh, and both go
    // through body_'s scheduling instead of calling refresh() directly.
    for (auto signal : {&AppModel::snapshotChanged, &AppModel::hasDataChanged})
        connect(&model_, signal, this, [this] { body_.scheduleRefresh(this, [this] { refresh(); }); });
    // A history tick leaves the snapshot figures alone, so it only asks for the history again.
    connect(&model_, &AppModel::historyTickChanged, this, [this] { load(); });
    refresh();
}

// The labels and the chart's time window switch at once, while series_ and minutes_ keep their
// earlier contents until the load delivers. Picking the current range again does nothing.
void MemoryScreen::setRange(PartRange range)
{
    if (range == range_)
        return;
    // Stored before anything else because the calls below read range_. It also means that a call
    // back into setRange() with the same range ends at the check above.
    range_ = range;
    picker_->setSelection(QString::fromUtf8(rawValue(range).data()));
    refreshRangeTexts();
    refreshChart();
    load();
}

// The statistics keep a fixed width of 230 and the chart column has the stretch, so extra window
// width goes to the chart.
QWidget* MemoryScreen::buildPressureCard()
{
    auto* card = new Card(QMargins(20, 20, 20, 20));
    auto* row = new QHBoxLayout;
    row->setSpacing(28);
    card->content()->addLayout(row);

    auto* chartColumn = new QVBoxLayout;
    chartColumn->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(14);
    chartHeading_ = new TextLabel(QString(), Fonts::caption12, Theme::label3);
    heading->addWidget(chartHeading_);
    heading->addStretch(1);
    heading->addWidget(legend(Theme::green, quorvel::tr("Normal")));
    heading->addWidget(legend(Theme::orange, quorvel::tr("Getting tight")));
    chartColumn->addLayout(heading);
    chart_ = new PressureChart({});
    chartColumn->addWidget(chart_);
    row->addLayout(chartColumn, 1);

    auto* stats = new QWidget;
    stats->setFixedWidth(statsWidth);
    auto* statsColumn = new QVBoxLayout(stats);
    statsColumn->setContentsMargins(0, 0, 0, 0);
    statsColumn->setSpacing(0);
    statsColumn->addWidget(new TextLabel(q(quorvel::tr("In use")), Fonts::caption12, Theme::label3));
    statsColumn->addSpacing(4);
    auto* reading = new QHBoxLayout;
    reading->setSpacing(4);
    inUse_ = new TextLabel(QString(), Fonts::bigReading, Theme::label);
    inUse_->setTracking(-0.9);
    reading->addWidget(inUse_, 0, Qt::AlignBaseline);
    ofTotal_ = new TextLabel(QString(), FontStyle{15, FontWeight::medium}, Theme::label3);
    reading->addWidget(ofTotal_, 0, Qt::AlignBaseline);
    reading->addStretch(1);
    statsColumn->addLayout(reading);
    statsColumn->addSpacing(14);
    statsColumn->addWidget(new Hairline(Theme::separator));
    // The first two labels never change, so their pointers are dropped. The third starts empty and
    // is kept in tightLabel_, because its text names the range and refreshRangeTexts() rewrites
    // it.
    TextLabel* ignored = nullptr;
    statsColumn->addWidget(statRow(quorvel::tr("Swap used"), ignored, swapValue_));
    statsColumn->addWidget(statRow(quorvel::tr("Compressed"), ignored, compressedValue_));
    statsColumn->addWidget(statRow(std::string(), tightLabel_, tightValue_));
    statsColumn->addStretch(1);
    row->addWidget(stats, 0, Qt::AlignTop);
    return card;
}

QWidget* MemoryScreen::buildWhatsInMemory()
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    whatsHeader_ = new SectionHeader(q(quorvel::tr("What's in memory")), QString());
    column->addWidget(whatsHeader_);
    auto* box = new Card(QMargins(18, 16, 18, 6));
    segmentsBar_ = new StackBar({}, 12);
    box->content()->addWidget(segmentsBar_);
    box->content()->addSpacing(10);
    // Rows are created once, one for each segment of the current snapshot. refresh() later matches
    // them by index, so memoryScreen::segments() must keep returning the same segments in the same
    // order, whatever their sizes.
    const auto segments = memoryScreen::segments(model_.snapshot().system.memory);
    for (size_t i = 0; i < segments.size(); ++i) {
        auto* row = new MemorySegmentRow(segments[i], i == 0);
        segmentRows_.push_back(row);
        box->content()->addWidget(row);
    }
    column->addWidget(box);
    column->addStretch(1);
    return section;
}

QWidget* MemoryScreen::buildUsingTheMost()
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* allApps = new LinkButton(q(quorvel::tr("All Apps")), 12);
    // The sort lives in the model, so it is set to memory, largest first, before the screen
    // changes, and the Apps screen opens with that order in place.
    connect(allApps, &QAbstractButton::clicked, this, [this] {
        model_.setSortColumn(SortColumn::memory);
        model_.setSortAscending(false);
        model_.setScreen(Screen::apps);
    });
    column->addWidget(new SectionHeader(q(quorvel::tr("Using the most")),
                                        q(quorvel::tr("Each app with all of its helpers")), allApps));
    // An empty layout holds the list's place between the header and the stretch, since
    // refreshRows() removes and recreates the list.
    rowsSlot_ = new QVBoxLayout;
    column->addLayout(rowsSlot_);
    column->addStretch(1);
    return section;
}

// Writes everything that depends on the snapshot, then the parts that also depend on the range or
// on loaded history. Until hasData is true, the helpers return placeholder texts and the app list
// stays empty.
void MemoryScreen::refresh()
{
    const MemorySample& memory = model_.snapshot().system.memory;
    const std::uint64_t installed = model_.machine().memoryBytes;
    const bool hasData = model_.hasData();
    frame_.pane()->setSubtitle(q(memoryScreen::subtitle(installed, memory.pressure, hasData)));
    header_->setContent(MemoryVerdict(minutes_, memory.pressure, partRange::phrase(range_)).header());
    inUse_->setText(q(memoryScreen::inUseNumber(memory.used, hasData)));
    ofTotal_->setText(q(memoryScreen::ofTotal(installed)));
    swapValue_->setText(q(Format::memory(memory.swapUsed)));
    compressedValue_->setText(q(Format::memory(memory.compressed)));
    whatsHeader_->setCaption(q(trf("%@ in total", Format::memoryTotal(installed))));
    const auto segments = memoryScreen::segments(memory);
    std::vector<StackBar::Segment> bar;
    for (size_t i = 0; i < segments.size(); ++i) {
        // The bar and the rows are filled from the same vector in one pass, so their order and
        // sizes agree.
        bar.push_back({double(segments[i].bytes), segmentColour(segments[i].segment)});
        segmentRows_[i]->show(segments[i]);
    }
    segmentsBar_->setSegments(std::move(bar));
    refreshRangeTexts();
    refreshRows();
    refreshChart();
    // Asking here as well as on a tick lets a history store that was missing at construction be
    // picked up by a later refresh.
    load();
}

// Runs after a range change, a snapshot refresh and a finished load, because these texts combine
// the range's phrase, the loaded minutes and, for the verdict, the current pressure.
void MemoryScreen::refreshRangeTexts()
{
    const std::string phrase = partRange::phrase(range_);
    chartHeading_->setText(q(quorvel::tr("Memory in use, ") + phrase));
    tightLabel_->setText(q(quorvel::tr("Tight, ") + phrase));
    tightValue_->setText(q(memoryScreen::tightFor(minutes_)));
    header_->setContent(MemoryVerdict(minutes_, model_.snapshot().system.memory.pressure, phrase).header());
}

void MemoryScreen::refreshRows()
{
    // The pointers lead into the model's snapshot, so they are used within this call and never
    // stored in a row.
    const std::vector<const AppGroup*> rows =
        model_.hasData() ? memoryScreen::usingTheMost(model_.snapshot().apps) : std::vector<const AppGroup*>{};
    // Widgets are rebuilt only when the number of rows changes. With the same number, the existing
    // rows are given new groups, which works because a row's only fixed trait is whether it is
    // first.
    if (rows.size() != appRows_.size()) {
        if (rowsList_ != nullptr) {
            // deleteLater() waits for the event loop, so the old list is hidden first to keep it
            // from showing beside its replacement. Deferring also spares a row that may still be
            // handling an event.
            rowsList_->hide();
            rowsList_->deleteLater();
            rowsList_ = nullptr;
        }
        // The row pointers are dropped together with the list that held them. If no groups are
        // left, no new list is made and the slot stays empty.
        appRows_.clear();
        if (!rows.empty()) {
            rowsList_ = new GroupList;
            for (size_t i = 0; i < rows.size(); ++i) {
                auto* row = new MemoryAppRow(model_, i == 0);
                appRows_.push_back(row);
                rowsList_->addRow(row);
            }
            rowsSlot_->addWidget(rowsList_);
        }
    }
    for (size_t i = 0; i < rows.size(); ++i)
        appRows_[i]->show(*rows[i]);
}

// The clock is read on each call, so the window slides forward with every refresh even when
// series_ has not changed.
void MemoryScreen::refreshChart()
{
    const double now = model_.services().clock->now();
    chart_->setContent({series_, now - partRange::span(range_), now, double(model_.snapshot().system.memory.total)});
}

// Without a store this returns early and leaves the history members as they are.
void MemoryScreen::load()
{
    const std::shared_ptr<HistoryStore> store = model_.historyStore();
    if (!store)
        return;
    const Clock* clock = model_.services().clock;
    const PartRange range = range_;
    // The key combines range and history tick, the two things that call for a new read.
    load_.start(
        memoryScreen::loadKey(rawValue(range), model_.historyTick()),
        [store, clock, range] {
            // The reading step captures copies and no pointer to the screen, so it touches no
            // widget or member, and the shared pointer keeps the store alive while it runs. Both
            // queries use one pair of times, so the chart and the pressure minutes cover the same
            // window.
            const double now = clock->now();
            const double from = now - partRange::span(range);
            return History{store->memorySeries(from, now, partRange::bucket(range), now),
                           store->pressureMinutes(from, now)};
        },
        [this](History read) {
            // Both results are replaced before anything is redrawn, so the verdict, the tight time
            // and the chart come from the same read.
            series_ = std::move(read.series);
            minutes_ = read.minutes;
            refreshRangeTexts();
            refreshChart();
        });
}

} // namespace quorvel
