/*
 * Builds the network screen once and then refills it from two sources. Live rates, apps and ports
 * come from the model's snapshot through refresh(), while the totals and chart series come from
 * the history store through load(), which keeps its result in history_. The readings and the chart
 * are redrawn after either one, as they depend on both the present and the stored history. The app
 * and port lists are rebuilt only when their visible text changes. The sampler's network detail is
 * switched on in the constructor and off in the destructor.
 */
#include "QuorvelApp/Screens/Network/NetworkScreen.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/FittingText.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Screens/PartScreens/SeriesChart.hpp"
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

constexpr DynamicColor uploadTeal = fixedColor({48, 176, 199, 1.0});
constexpr int readingsWidth = 190;
constexpr int chartHeight = 180;
constexpr int rateColumn = 96;

// An absent rate is passed on as absent rather than as zero, so readingParts can tell "no reading"
// from "no traffic".
FittingText::Form readingForm(std::optional<double> bytesPerSecond)
{
    const auto [number, unit] = networkScreen::readingParts(bytesPerSecond);
    return {{q(number), Fonts::bigReading, Theme::label, -0.9, 3, 0},
            {q(unit), FontStyle{15, FontWeight::medium}, Theme::label3}};
}

QVBoxLayout* columnIn(QWidget* owner, int spacing)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Tabular digits and a fixed width keep the figures of different rows lined up, also when one row
// is semibold and the next is not. talkersHeaderLine() uses the same width for its titles, so the
// two must change together.
TextLabel* rateLabel(double bytesPerSecond)
{
    FontStyle font = Fonts::body13;
    font.tabularDigits = true;
    if (bytesPerSecond >= networkScreen::boldFrom)
        font.weight = FontWeight::semibold;
    auto* label = new TextLabel(q(Format::rate(bytesPerSecond)), font, Theme::label);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedWidth(rateColumn);
    return label;
}

// One line of the by-app list: a plain button that opens the app on the Apps screen.
class TalkerRow : public QWidget {
public:
    // The id is copied because the group belongs to a snapshot that can be replaced while the row
    // is still on screen. The model is held by reference and must outlive the row.
    TalkerRow(AppModel& model, const AppGroup& group) : model_(model), id_(group.id)
    {
        setFixedHeight(38);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new AppIcon(group.bundlePath, group.isSystemRow(), 22), 0, Qt::AlignVCenter);
        row->addWidget(new TextLabel(q(group.name), Fonts::body13, Theme::label), 1);
        // A group without a measured rate is shown as zero here, and the accessible name below
        // does the same.
        row->addWidget(rateLabel(group.netInBps.value_or(0)));
        row->addWidget(rateLabel(group.netOutBps.value_or(0)));
        setAccessibleName(q(group.name + ", " + Format::rate(group.netInBps.value_or(0)) + ", " +
                            Format::rate(group.netOutBps.value_or(0))));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(0, height() - 1, width(), 1), Theme::separator2.in(appearanceOf(this)));
    }
    // Accepting the press makes this row the receiver of the matching release. A plain QWidget
    // ignores the press, which would then go to the parent and leave the click unhandled.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The click counts only if the left button is released inside the row, so dragging off it
        // cancels.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            model_.showInApps(id_, std::nullopt);
        event->accept();
    }

private:
    AppModel& model_;
    std::string id_;
};

QWidget* talkersHeaderLine()
{
    auto* line = new QWidget;
    QVBoxLayout* column = columnIn(line, 6);
    auto* titles = new QHBoxLayout;
    titles->setSpacing(8);
    const FontStyle font{11.5, FontWeight::medium};
    titles->addWidget(new TextLabel(q(quorvel::tr("App")), font, Theme::label3), 1);
    for (const char* title : {"Down", "Up"}) {
        auto* label = new TextLabel(q(quorvel::tr(title)), font, Theme::label3);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFixedWidth(rateColumn);
        titles->addWidget(label);
    }
    column->addLayout(titles);
    column->addWidget(new Hairline(Theme::separator));
    return line;
}

} // namespace

// Widgets are built before the signals are connected and before the first refresh, because
// refresh() uses the header, readings, lists and chart without null checks.
NetworkScreen::NetworkScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), frame_(this, q(quorvel::tr("Network"))), body_(frame_.column()),
      load_(loadRunner(model), loadExecutor(model)), talkersBody_(nullptr), portsBody_(nullptr)
{
    frame_.pane()->setSubtitle(q(quorvel::tr("Wi-Fi and Ethernet together")));
    std::vector<SegmentedPicker::Option> options;
    for (Range range : {Range::halfHour, Range::day, Range::week})
        options.push_back({QString::fromUtf8(rawValue(range).data()), q(networkScreen::title(range))});
    // The picker starts on range_, so its selection and the first load agree.
    picker_ = new SegmentedPicker(std::move(options), QString::fromUtf8(rawValue(range_).data()));
    picker_->setOnSelect([this](const QVariant& value) {
        // The picker hands back the raw text of a range, and text that matches no range is
        // ignored.
        if (const std::optional<Range> range = fromRaw<Range>(value.toString().toStdString()))
            setRange(*range);
    });
    frame_.pane()->tools()->addWidget(picker_);

    QVBoxLayout* column = frame_.column();
    header_ = new PartHeader({});
    column->addWidget(header_);
    column->addWidget(buildSpeedCard());
    auto* lists = new QHBoxLayout;
    lists->setSpacing(20);
    lists->addWidget(buildByApp(), 1);
    lists->addWidget(buildOpenPorts(), 1);
    column->addLayout(lists);
    column->addStretch(1);

    // Both signals go through the same scheduled refresh rather than redrawing directly. A history
    // tick instead starts a load, since only the stored figures have changed.
    for (auto signal : {&AppModel::snapshotChanged, &AppModel::hasDataChanged})
        connect(&model_, signal, this, [this] { body_.scheduleRefresh(this, [this] { refresh(); }); });
    connect(&model_, &AppModel::historyTickChanged, this, [this] { load(); });

    // Per-app traffic costs a socket walk every pass: only while this screen exists.
    if (UpdateSource* sampler = model_.sampler())
        sampler->setNetworkDetail(true);
    // The first refresh shows the live figures with an empty history. The load then fills in
    // totals and lines when its result arrives, so neither waits for the other.
    refresh();
    load();
}

// The load is cancelled first because its completion function holds a pointer to this screen and
// writes to its members.
NetworkScreen::~NetworkScreen()
{
    load_.cancel();
    if (UpdateSource* sampler = model_.sampler())
        sampler->setNetworkDetail(false);
}

// The picker is updated even when the range is unchanged, so a call from code and a click end in
// the same state. For a new range the chart is redrawn at once, which moves its time window while
// still showing the old series. The load then brings the series for the new range.
void NetworkScreen::setRange(Range range)
{
    picker_->setSelection(QString::fromUtf8(rawValue(range).data()));
    if (range == range_)
        return;
    range_ = range;
    refreshChart();
    load();
}

QWidget* NetworkScreen::buildSpeedCard()
{
    auto* card = new Card(QMargins(20, 20, 20, 20));
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    card->content()->addLayout(row);

    auto* left = new QWidget;
    left->setFixedWidth(readingsWidth);
    QVBoxLayout* readings = columnIn(left, 10);
    // Adds one labelled reading to the left column and returns only its value widget, which
    // refreshReadings() later fills. The swatch colour has to match the one refreshChart() gives
    // the same series.
    auto reading = [&](const std::string& label, DynamicColor colour) {
        auto* block = new QWidget;
        QVBoxLayout* lines = columnIn(block, 4);
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        top->addWidget(new Swatch(colour, 8, 2), 0, Qt::AlignVCenter);
        top->addWidget(new TextLabel(q(label), Fonts::caption12, Theme::label3), 1);
        lines->addLayout(top);
        auto* value = new FittingText({readingForm(std::nullopt)}, 0.6);
        lines->addWidget(value);
        readings->addWidget(block);
        return value;
    };
    download_ = reading(quorvel::tr("Download"), Theme::blue);
    upload_ = reading(quorvel::tr("Upload"), uploadTeal);
    readings->addWidget(new Hairline(Theme::separator));
    auto total = [&](const std::string& label) {
        auto* line = new QHBoxLayout;
        line->addWidget(new TextLabel(q(label), Fonts::body13, Theme::label3), 1);
        FontStyle digits = Fonts::body13;
        digits.tabularDigits = true;
        // The dash stands in until refreshReadings() writes the first total.
        auto* value = new TextLabel(QStringLiteral("\u2013"), digits, Theme::label);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(value);
        readings->addLayout(line);
        return value;
    };
    today_ = total(quorvel::tr("Today"));
    week_ = total(quorvel::tr("Last 7 days"));
    readings->addStretch(1);
    row->addWidget(left, 0, Qt::AlignTop);

    chart_ = new SeriesChart({}, chartHeight);
    row->addWidget(chart_, 1);
    return card;
}

QWidget* NetworkScreen::buildByApp()
{
    auto* section = new QWidget;
    QVBoxLayout* column = columnIn(section, 10);
    column->addWidget(new SectionHeader(q(quorvel::tr("By app")), q(quorvel::tr("Right now"))));
    column->addWidget(talkersHeaderLine());
    // The rows get a layout of their own, so replacing them leaves the titles above and the note
    // below in place.
    auto* slot = new QVBoxLayout;
    slot->setSpacing(0);
    column->addLayout(slot);
    talkersBody_ = SectionBody(slot);
    // Per-app figures come from each TCP connection's counters; other traffic has no owner to give it to.
    column->addWidget(wrappedText(q(quorvel::tr("Apps are credited with their TCP traffic. Calls, streams over "
                                                "UDP and name lookups count only in the totals above.")),
                                  Fonts::caption12, Theme::label3));
    column->addStretch(1);
    return section;
}

QWidget* NetworkScreen::buildOpenPorts()
{
    auto* section = new QWidget;
    QVBoxLayout* column = columnIn(section, 10);
    column->addWidget(new SectionHeader(q(quorvel::tr("Open to your network")),
                                        q(quorvel::tr("Other devices on your network can reach these"))));
    auto* slot = new QVBoxLayout;
    column->addLayout(slot);
    portsBody_ = SectionBody(slot);
    // This label starts empty. refreshPorts() sets its text and hides it when there is nothing to
    // say.
    loopbackNote_ = wrappedText(QString(), Fonts::caption12, Theme::label3);
    column->addWidget(loopbackNote_);
    column->addWidget(wrappedText(q(quorvel::tr("These are ports your own apps opened. Ports opened by macOS itself "
                                                "need the Full System Metrics helper to list.")),
                                  Fonts::caption12, Theme::label3));
    column->addStretch(1);
    return section;
}

// The chart is redrawn even without new history, because its window ends at the current time and
// has to move along with it.
void NetworkScreen::refresh()
{
    header_->setContent(networkScreen::header(model_.snapshot(), model_.hasData()));
    refreshReadings();
    refreshTalkers();
    refreshPorts();
    refreshChart();
}

// Runs after a snapshot change and after a finished load, so it combines the live rates with
// whatever totals history_ holds at that moment. Without a network sample both rates are absent,
// not zero.
void NetworkScreen::refreshReadings()
{
    const std::optional<NetworkSample>& network = model_.snapshot().system.network;
    download_->setForms({readingForm(network ? std::optional<double>(network->inBps) : std::nullopt)});
    upload_->setForms({readingForm(network ? std::optional<double>(network->outBps) : std::nullopt)});
    const std::string today = networkScreen::totalText(history_.today);
    const std::string week = networkScreen::totalText(history_.week);
    today_->setText(q(today));
    week_->setText(q(week));
    totals_ = today + " / " + week;
}

// Builds a text signature of what the list would show and replaces the rows only if it differs
// from the last one. Rates enter it as formatted, so a change too small to alter the text costs no
// rebuild. One app adds a piece of the form "|id:name:down:up".
void NetworkScreen::refreshTalkers()
{
    const std::vector<AppGroup>& apps = model_.snapshot().apps;
    // These pointers lead into the snapshot's own vector, so they are used only within this call.
    // What must last is copied into the rows and talkerIDs_.
    const std::vector<const AppGroup*> talkers = networkScreen::talkers(apps);
    const std::size_t shown = std::min(talkers.size(), networkScreen::listedTalkers);
    // With no talkers the sentence itself is the signature, so a different sentence also causes a
    // rebuild.
    std::string signature = talkers.empty() ? networkScreen::noTalkersText(apps) : std::string();
    for (std::size_t i = 0; i < shown; ++i)
        signature += "|" + talkers[i]->id + ":" + talkers[i]->name + ":" +
                     Format::rate(talkers[i]->netInBps.value_or(0)) + ":" +
                     Format::rate(talkers[i]->netOutBps.value_or(0));
    if (signature == shownTalkers_)
        return;
    shownTalkers_ = signature;
    talkerIDs_.clear();
    talkersEmpty_.clear();

    auto* block = new QWidget;
    QVBoxLayout* rows = columnIn(block, 0);
    if (talkers.empty()) {
        talkersEmpty_ = networkScreen::noTalkersText(apps);
        auto* text = new TextLabel(q(talkersEmpty_), Fonts::body13, Theme::label3);
        text->setAlignment(Qt::AlignCenter);
        text->setMinimumHeight(76);
        rows->addWidget(text);
    }
    for (std::size_t i = 0; i < shown; ++i) {
        rows->addWidget(new TalkerRow(model_, *talkers[i]));
        talkerIDs_.push_back(talkers[i]->id);
    }
    talkersBody_.replace(block);
}

// Lists only ports that other devices can reach, grouped and cut to the listed maximum. The row
// texts are prepared before any widget, so the same strings serve for the comparison and for the
// rows.
void NetworkScreen::refreshPorts()
{
    const Snapshot& snapshot = model_.snapshot();
    std::vector<ListeningPort> open;
    for (const ListeningPort& port : snapshot.ports)
        if (port.openToNetwork)
            open.push_back(port);
    const std::vector<networkScreen::PortGroup> groups = networkScreen::grouped(open);
    const std::size_t shown = std::min(groups.size(), networkScreen::listedPortGroups);
    std::vector<networkScreen::PortRow> texts;
    for (std::size_t i = 0; i < shown; ++i)
        texts.push_back(networkScreen::portRow(groups[i], snapshot, model_.services().home));

    // The note is worked out from all ports, not just the open ones. It is set before the early
    // return below because the signature does not include it, and it could otherwise go stale
    // while the rows stay the same.
    const std::string note = networkScreen::loopbackNote(snapshot.ports);
    loopbackNote_->setText(q(note));
    loopbackNote_->setVisible(!note.empty());

    // The icon path is part of the signature, so a row whose icon changes is rebuilt even if its
    // text is the same.
    std::string signature = groups.empty() ? networkScreen::noOpenPortsText(snapshot) : std::string();
    for (const networkScreen::PortRow& row : texts)
        signature += "|" + row.title + ":" + row.subtitle + ":" + row.portList + ":" + row.iconPath.value_or("");
    if (signature == shownPorts_)
        return;
    shownPorts_ = signature;
    portTitles_.clear();
    portsEmpty_.clear();

    auto* list = new GroupList;
    if (groups.empty()) {
        portsEmpty_ = networkScreen::noOpenPortsText(snapshot);
        auto* row = new GroupRow(true, 52);
        row->content()->addWidget(
            new SymbolView("checkmark.shield", 15, FontWeight::regular, Theme::label3, QSizeF(26, 26)));
        row->content()->addWidget(new TextLabel(q(portsEmpty_), Fonts::body13, Theme::label2), 1);
        row->setAccessibleName(q(portsEmpty_));
        list->addRow(row);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const networkScreen::PortRow& text = texts[i];
        auto* row = new GroupRow(i == 0, 52);
        row->content()->addWidget(new AppIcon(text.iconPath, false, 26));
        auto* lines = new QVBoxLayout;
        lines->setSpacing(1);
        lines->addWidget(new TextLabel(q(text.title), Fonts::body13, Theme::label));
        // An empty subtitle gets no label, which leaves the title alone in the row instead of
        // above a blank line.
        if (!text.subtitle.empty())
            lines->addWidget(new TextLabel(q(text.subtitle), Fonts::caption12, Theme::label3));
        row->content()->addLayout(lines, 1);
        row->content()->addWidget(new TextLabel(q(text.portList), Fonts::mono12, Theme::label2));
        row->setAccessibleName(q(text.title + ", " + text.subtitle + ", " + text.portList));
        list->addRow(row);
        portTitles_.push_back(text.title);
    }
    portsBody_.replace(list);
}

// Both series share one scale, taken from the two together, so their heights can be compared. The
// guides sit at that top and at half of it: a top of 2,000,000 bytes per second puts the second
// guide at 1,000,000.
void NetworkScreen::refreshChart()
{
    const double now = model_.services().clock->now();
    const double top = networkScreen::scaleTop(history_.down, history_.up);
    SeriesChart::Content content;
    content.series = {{history_.up, uploadTeal, true, 1}, {history_.down, Theme::blue, false, 1}};
    content.from = now - networkScreen::span(range_);
    content.to = now;
    content.top = top;
    content.guides = {{top, Format::rate(top)}, {top * 0.5, Format::rate(top * 0.5)}};
    content.emptyText = quorvel::tr("The lines fill in as Quorvel watches.");
    content.endsNow = true;
    chart_->setContent(std::move(content));
}

// Reads the chart series and both totals for the current range, then stores them together. Without
// a history store it returns and history_ keeps what it had.
void NetworkScreen::load()
{
    const std::shared_ptr<HistoryStore> store = model_.historyStore();
    if (!store)
        return;
    // The range, store, clock and calendar are copied out so that the reading function never
    // touches this screen. The shared pointer keeps the store alive during the read, but the clock
    // and calendar are plain pointers and must outlive it.
    const Range range = range_;
    const Clock* clock = model_.services().clock;
    const Calendar* calendar = model_.services().calendar;
    // The key joins range and history tick, so a change in either one makes a different key.
    const std::string key = std::string(rawValue(range)) + "-" + std::to_string(model_.historyTick());
    load_.start(
        key,
        [store, range, clock, calendar] {
            // The time is read once, so the series and both totals end at the same instant.
            const double now = clock->now();
            History read;
            NetworkSeries series =
                store->networkSeries(now - networkScreen::span(range), now, networkScreen::bucket(range));
            read.down = std::move(series.down);
            read.up = std::move(series.up);
            // If there is no calendar, or it cannot give a start of day, the start falls back to
            // now and today's interval has no length.
            const double midnight = calendar ? calendar->startOfDay(now).value_or(now) : now;
            const NetworkTotals today = store->networkBytes(midnight, now);
            read.today = today.down + today.up;
            // The week is the rolling span up to now, whatever range the chart shows, so switching
            // the range does not change its meaning.
            const NetworkTotals week = store->networkBytes(now - networkScreen::weekSeconds, now);
            read.week = week.down + week.up;
            return read;
        },
        [this](History read) {
            // Only the readings and the chart use history_, so the header and the two lists are
            // left alone.
            history_ = std::move(read);
            refreshReadings();
            refreshChart();
        });
}

} // namespace quorvel
