/*
 * Builds the battery page once, then keeps it current from two sources: the model's snapshot, read
 * directly on each refresh, and history and sleep holds, fetched by load() in the background.
 * refresh() updates the sections and ends by calling load(); a finished load stores its results
 * and calls refresh() again. That circle ends because the load is keyed and an unchanged key reads
 * nothing. Sections made of changing rows remember a signature of what they show and rebuild only
 * when it differs.
 */
#include "QuorvelApp/Screens/Battery/BatteryScreen.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/FittingText.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/SegmentedPicker.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/PartScreens/AppValueRow.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Screens/PartScreens/SeriesChart.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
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

constexpr DynamicColor otherMeter = fixedColor({174, 174, 178, 1.0});
constexpr DynamicColor cycleMeter = fixedColor({142, 142, 147, 1.0});
// Seven days in seconds: 7 x 86400.
constexpr double week = 604800;

DynamicColor colourOf(batteryScreen::ChargeColour colour)
{
    switch (colour) {
    case batteryScreen::ChargeColour::red:
        return Theme::red;
    case batteryScreen::ChargeColour::orange:
        return Theme::orange;
    // Green leaves the switch for the final return, so a value without a case of its own would
    // also come out green.
    case batteryScreen::ChargeColour::green:
        break;
    }
    return Theme::green;
}

QVBoxLayout* columnIn(QWidget* owner, int spacing)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// One form of two runs, the number and a smaller percent sign; the card is built with 0 and
// refreshChargeCard() puts in the real value.
FittingText::Form percentForm(long long percent)
{
    return {{q(std::to_string(percent)), Fonts::hugeReading, Theme::label, -1.2, 2, 0},
            {QStringLiteral("%"), FontStyle{24, FontWeight::medium}, Theme::label3}};
}

TextLabel* tabular(const QString& text, FontStyle font, DynamicColor colour)
{
    // Digits of equal width keep changing numbers from shifting and let right-aligned values line
    // up. The font was passed by value, so the shared style is untouched.
    font.tabularDigits = true;
    return new TextLabel(text, font, colour);
}

// A quiet one-line row: a symbol (or none) and a grey sentence.
GroupRow* quietRow(const std::string& text, const char* symbol)
{
    // The lists pass true for their row 0; a quiet row is the only row of its list, so it takes
    // the same value.
    auto* row = new GroupRow(true, AppValueRow::separatorInset);
    if (symbol)
        row->content()->addWidget(new SymbolView(symbol, 15, FontWeight::regular, Theme::label3, QSizeF(26, 26)));
    row->content()->addWidget(wrappedText(q(text), Fonts::body13, Theme::label2), 1);
    row->setAccessibleName(q(text));
    return row;
}

// The tip's rounded panel in the grouped colour.
class TipPanel : public QWidget {
public:
    TipPanel()
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
    }
    // The cast holds because the constructor installs a QHBoxLayout; giving the panel another kind
    // of layout would break it.
    QHBoxLayout* row() const { return static_cast<QHBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shapes::roundedRect(QRectF(rect()), 12), Theme::grouped.in(appearanceOf(this)));
    }
};

} // namespace

// frame_ is declared before refreshes_ in the class, which matters because refreshes_ is made from
// the frame's column. The four section bodies start with nullptr and get their real slots in
// buildBatteryParts(), which must run before the first refresh().
BatteryScreen::BatteryScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), frame_(this, q(quorvel::tr("Battery"))),
      load_(loadRunner(model), loadExecutor(model)), refreshes_(frame_.column()), tipBody_(nullptr),
      usageBody_(nullptr), healthBody_(nullptr), awakeBody_(nullptr)
{
    std::vector<SegmentedPicker::Option> options;
    // Each option carries the mode's raw value as its identity, and the selection callback turns
    // that text back into a mode; text that matches no mode is ignored.
    for (BatteryMode mode : {BatteryMode::session, BatteryMode::week})
        options.push_back({q(std::string(rawValue(mode))), q(batteryScreen::modeTitle(mode))});
    picker_ = new SegmentedPicker(std::move(options), q(std::string(rawValue(mode_))));
    picker_->setOnSelect([this](const QVariant& value) {
        if (auto mode = fromRaw<BatteryMode>(value.toString().toStdString()))
            setMode(*mode);
    });
    frame_.pane()->tools()->addWidget(picker_);

    QVBoxLayout* column = frame_.column();
    noBatteryHeader_ = new PartHeader({});
    column->addWidget(noBatteryHeader_);
    batteryParts_ = buildBatteryParts();
    column->addWidget(batteryParts_);
    column->addStretch(1);

    // Both signals go through one scheduler rather than refreshing directly. The history tick
    // below calls load() alone, because the tick is part of the load key and the finished load
    // does the refresh.
    for (auto signal : {&AppModel::snapshotChanged, &AppModel::hasDataChanged})
        connect(&model_, signal, this, [this] { refreshes_.scheduleRefresh(this, [this] { refresh(); }); });
    connect(&model_, &AppModel::historyTickChanged, this, [this] { load(); });
    // Needs every widget above to exist, since it writes to them without null checks.
    refresh();
}

// Two headers exist, one inside the battery parts and one for a machine without a battery; this
// returns the one in use.
PartHeader* BatteryScreen::header() const
{
    return showsBatteryParts() ? header_ : noBatteryHeader_;
}

bool BatteryScreen::showsBatteryParts() const
{
    // isHidden() reports what refresh() asked for, even while the window itself is not on screen;
    // isVisible() would be false then.
    return !batteryParts_->isHidden();
}

void BatteryScreen::setMode(BatteryMode mode)
{
    // The picker is set before the early return, so it agrees with the mode even when the mode
    // does not change.
    picker_->setSelection(q(std::string(rawValue(mode))));
    if (mode == mode_)
        return;
    mode_ = mode;
    // An empty signature matches no built list, so the usage rows are rebuilt. refresh() then
    // starts a load for the new range, as the mode is part of the key.
    shownUsage_.clear();
    refresh();
}

// Lays out the fixed skeleton and leaves empty slots for the tip, usage, health and awake
// sections, which the refresh methods fill. Widgets are created without a parent and get one when
// their layout joins the tree under parts, so each layout must be added to its parent.
QWidget* BatteryScreen::buildBatteryParts()
{
    auto* parts = new QWidget;
    QVBoxLayout* column = columnIn(parts, 22);

    auto* top = new QHBoxLayout;
    top->setSpacing(28);
    header_ = new PartHeader({});
    // The header stretches over the width that the charge card, fixed at 300, leaves free.
    top->addWidget(header_, 1);
    top->addWidget(buildChargeCard(), 0, Qt::AlignTop);
    column->addLayout(top);

    // Holds the tip's place between the top row and the lists, also while there is no tip.
    auto* tipSlot = new QVBoxLayout;
    tipSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(tipSlot);
    tipBody_ = SectionBody(tipSlot);

    auto* lists = new QHBoxLayout;
    lists->setSpacing(20);
    auto* left = new QWidget;
    QVBoxLayout* leftColumn = columnIn(left, 10);
    // Title and caption stay empty here because they depend on the mode and the battery;
    // refreshUsage() writes them.
    usageHeader_ = new SectionHeader(QString(), QString());
    leftColumn->addWidget(usageHeader_);
    auto* usageSlot = new QVBoxLayout;
    leftColumn->addLayout(usageSlot);
    usageBody_ = SectionBody(usageSlot);
    usageFootnote_ = wrappedText(QString(), Fonts::caption12, Theme::label3);
    leftColumn->addWidget(usageFootnote_);
    leftColumn->addStretch(1);
    lists->addWidget(left, 1);

    auto* right = new QWidget;
    QVBoxLayout* rightColumn = columnIn(right, 20);
    auto* healthBlock = new QVBoxLayout;
    healthBlock->setSpacing(10);
    healthBlock->addWidget(new SectionHeader(q(quorvel::tr("Battery health")), std::nullopt));
    auto* healthSlot = new QVBoxLayout;
    healthBlock->addLayout(healthSlot);
    healthBody_ = SectionBody(healthSlot);
    rightColumn->addLayout(healthBlock);
    auto* awakeBlock = new QVBoxLayout;
    awakeBlock->setSpacing(10);
    awakeBlock->addWidget(new SectionHeader(q(quorvel::tr("Keeping your Mac awake")), std::nullopt));
    auto* awakeSlot = new QVBoxLayout;
    awakeBlock->addLayout(awakeSlot);
    awakeBody_ = SectionBody(awakeSlot);
    rightColumn->addLayout(awakeBlock);
    rightColumn->addStretch(1);
    lists->addWidget(right, 1);
    column->addLayout(lists);

    auto* chartBlock = new QVBoxLayout;
    chartBlock->setSpacing(10);
    chartBlock->addWidget(new SectionHeader(q(quorvel::tr("Charge, last 7 days")), std::nullopt));
    chart_ = new SeriesChart({}, 120);
    chartBlock->addWidget(chart_);
    column->addLayout(chartBlock);
    return parts;
}

QWidget* BatteryScreen::buildChargeCard()
{
    auto* card = new Card(QMargins(20, 20, 20, 20));
    card->setFixedWidth(300);
    card->content()->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    percent_ = new FittingText({percentForm(0)}, 0.6);
    row->addWidget(percent_, 1, Qt::AlignBottom);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    timeLine_ = tabular(QString(), Fonts::caption12, Theme::label3);
    timeLine_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    powerLine_ = tabular(QString(), Fonts::caption12, Theme::label3);
    powerLine_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stretch pushes both lines down, level with the bottom-aligned percentage.
    lines->addStretch(1);
    lines->addWidget(timeLine_);
    lines->addWidget(powerLine_);
    row->addLayout(lines);
    card->content()->addLayout(row);
    chargeMeter_ = new Meter(0, 8, Theme::green);
    card->content()->addWidget(chargeMeter_);
    return card;
}

// Shows either the battery parts or the no-battery header, never both, and updates only the side
// that is shown. Everything here reads the snapshot as it is now, plus the results of the last
// finished load.
void BatteryScreen::refresh()
{
    const Snapshot& snapshot = model_.snapshot();
    const std::optional<BatterySample>& battery = snapshot.system.battery;
    frame_.pane()->setSubtitle(q(batteryScreen::subtitle(battery)));
    noBatteryHeader_->setVisible(!battery);
    batteryParts_->setVisible(battery.has_value());
    if (!battery) {
        noBatteryHeader_->setContent(batteryScreen::noBattery(snapshot.system.heat.systemWatts));
        tipTitle_.reset();
    } else {
        header_->setContent(batteryScreen::header(*battery, mode_, energy_, model_.services().clock->now()));
        refreshChargeCard(*battery);
        refreshTip(battery);
        refreshUsage();
        refreshHealth(*battery);
        refreshAwake();
        refreshChart();
    }
    // Also called without a battery: the key then carries 0 as the unplug time.
    load();
}

// Changes the existing widgets in place, so it needs no signature, unlike the sections that build
// new rows.
void BatteryScreen::refreshChargeCard(const BatterySample& battery)
{
    const batteryScreen::ChargeCard card = batteryScreen::chargeCard(battery, model_.snapshot().system.heat.systemWatts);
    percent_->setForms({percentForm(card.percent)});
    timeLine_->setText(q(card.timeLine));
    powerLine_->setText(q(card.powerLine.value_or("")));
    // The line is hidden, not just emptied, when there is no power reading, so it takes no space
    // in the column.
    powerLine_->setVisible(card.powerLine.has_value());
    chargeMeter_->setValue(battery.percent / 100);
    chargeMeter_->setColor(colourOf(card.colour));
    // The name goes on the widget holding the percentage, joining the number and the time line, so
    // 80 is announced as "80%, " followed by that line.
    percent_->parentWidget()->setAccessibleName(q(trf("%lld%%", card.percent) + ", " + card.timeLine));
}

void BatteryScreen::refreshTip(const std::optional<BatterySample>& battery)
{
    const Snapshot& snapshot = model_.snapshot();
    const std::optional<batteryScreen::QuitTip> tip =
        batteryScreen::quitTip(battery, snapshot.system.heat.systemWatts, snapshot.apps);
    // An unchanged tip keeps its widgets, so a publish does not replace the button while someone
    // is pressing it. No tip gives an empty signature, equal to the starting value, so nothing is
    // built for it at first.
    const std::string signature = tip ? tip->group->id + "|" + tip->title + "|" + tip->detail : std::string();
    if (signature == shownTip_)
        return;
    shownTip_ = signature;
    tipTitle_ = tip ? std::optional<std::string>(tip->title) : std::nullopt;
    if (!tip) {
        // Replacing with nothing empties the slot.
        tipBody_.replace(nullptr);
        return;
    }
    auto* panel = new TipPanel;
    panel->row()->addWidget(new AppIcon(tip->group->bundlePath, false, AppValueRow::iconSize));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new TextLabel(q(tip->title), FontStyle{13, FontWeight::semibold}, Theme::label));
    texts->addWidget(new TextLabel(q(tip->detail), Fonts::caption12, Theme::label3));
    panel->row()->addLayout(texts, 1);
    auto* button = new CapsuleButton(q(tip->button), {CapsuleButtonStyle::Kind::primary,
                                                      CapsuleButtonStyle::Size::regular});
    // The id is copied into the click handler because tip is gone by the time of a click. If the
    // model no longer knows the group, the click does nothing.
    const std::string id = tip->group->id;
    connect(button, &QAbstractButton::clicked, this, [this, id] {
        // The group as it is now: the tip may be a publish old.
        if (std::optional<AppGroup> group = model_.group(id))
            model_.quit(*group, std::nullopt, false);
    });
    panel->row()->addWidget(button, 0, Qt::AlignVCenter);
    panel->setAccessibleName(q(tip->title + " " + tip->detail));
    tipBody_.replace(panel);
}

void BatteryScreen::refreshUsage()
{
    // Titles, caption and footnote are set on every refresh, ahead of the signature check, because
    // the caption follows the live battery and not just the rows.
    usageHeader_->titleLabel()->setText(q(batteryScreen::usageTitle(mode_)));
    usageHeader_->setCaption(q(batteryScreen::usageCaption(mode_, model_.snapshot().system.battery)));
    usageFootnote_->setText(q(batteryScreen::usageFootnote(energy_.otherShare)));

    const std::vector<batteryScreen::Usage>& usage = energy_.usage;
    const std::size_t shown = std::min(usage.size(), batteryScreen::listedApps);
    // The leading word keeps the signature of an empty list different from an empty shownUsage_,
    // so the first pass, or one after a clear, always builds something.
    std::string signature = "rows";
    for (std::size_t i = 0; i < shown; ++i)
        signature += "|" + usage[i].app.key + ":" + usage[i].app.name + ":" + std::to_string(usage[i].share);
    if (signature == shownUsage_)
        return;
    shownUsage_ = signature;
    // Cleared only after the check, so the recorded keys stay in step with the rows on screen.
    usageRows_.clear();
    auto* list = new GroupList;
    if (usage.empty())
        list->addRow(quietRow(quorvel::tr("Not enough use yet to say. Give it a few minutes."), nullptr));
    for (std::size_t i = 0; i < shown; ++i) {
        const batteryScreen::Usage& entry = usage[i];
        auto* row = new GroupRow(i == 0, AppValueRow::separatorInset);
        row->content()->addWidget(new AppIcon(entry.app.bundlePath, entry.app.kind == "macos", AppValueRow::iconSize));
        auto* name = new TextLabel(q(entry.app.name), Fonts::body13, Theme::label);
        // Ignoring the text's own width stops a long name from widening the row; it gets what the
        // icon, bar and value leave over.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->content()->addWidget(name, 1);
        // Bars are measured against the first entry's share rather than the whole, and only that
        // first bar is blue.
        auto* bar = new Meter(batteryScreen::meterValue(entry.share, usage.front().share), 5,
                              i == 0 ? Theme::blue : otherMeter);
        bar->setFixedWidth(150);
        row->content()->addWidget(bar, 0, Qt::AlignVCenter);
        auto* value = tabular(q(batteryScreen::shareText(entry.share)), Fonts::body13, Theme::label);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A fixed width with right alignment puts the values of all rows in one column and starts
        // the bars at the same place.
        value->setFixedWidth(48);
        row->content()->addWidget(value);
        row->setAccessibleName(q(entry.app.name + ", " + batteryScreen::shareText(entry.share)));
        list->addRow(row);
        usageRows_.push_back(entry.app.key);
    }
    usageBody_.replace(list);
}

void BatteryScreen::refreshHealth(const BatterySample& battery)
{
    const batteryScreen::Health health = batteryScreen::health(battery);
    // Health comes in two shapes: with a percentage it shows a reading and facts, without one a
    // single sentence. The signature is taken from the texts of the shape in use.
    const std::string signature = health.percent ? health.holds + health.cycles.value_or("") : health.sentence;
    if (signature == shownHealth_)
        return;
    shownHealth_ = signature;
    auto* card = new Card(QMargins(20, 20, 20, 20));
    if (!health.percent) {
        card->content()->addWidget(wrappedText(q(health.sentence), Fonts::body13, Theme::label2));
        healthBody_.replace(card);
        return;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(22);
    auto* reading = new QVBoxLayout;
    reading->setSpacing(6);
    // A single form made of two runs, built like percentForm() but with smaller fonts.
    reading->addWidget(new FittingText({{{q(std::to_string(*health.percent)), Fonts::bigReading, Theme::label, -0.9, 2, 0},
                                         {QStringLiteral("%"), FontStyle{15, FontWeight::medium}, Theme::label3}}},
                                       0.8));
    reading->addWidget(new StatusWord(q(health.word), health.tone, 12));
    row->addLayout(reading);
    auto* facts = new QVBoxLayout;
    facts->setSpacing(8);
    // Without a cycle count both the line and its meter are left out, and the facts column holds
    // only the sentence below.
    if (health.cycles) {
        auto* line = new QHBoxLayout;
        line->addWidget(new TextLabel(q(*health.cycles), Fonts::caption12, Theme::label3));
        line->addStretch(1);
        line->addWidget(new TextLabel(q(quorvel::tr("of about 1,000")), Fonts::caption12, Theme::label3));
        facts->addLayout(line);
        facts->addWidget(new Meter(health.cycleMeter, 5, cycleMeter));
    }
    facts->addWidget(wrappedText(q(health.holds), Fonts::caption12, Theme::label3));
    row->addLayout(facts, 1);
    card->content()->addLayout(row);
    card->setAccessibleName(q(health.word + ", " + health.holds));
    healthBody_.replace(card);
}

// Joins the holds of the last load with the apps of the current snapshot, so a publish can change
// a row's app even when no new load has run.
void BatteryScreen::refreshAwake()
{
    const std::vector<batteryScreen::AwakeRow> rows = batteryScreen::awakeRows(holds_, model_.snapshot().apps);
    const std::size_t shown = std::min(rows.size(), batteryScreen::listedHolds);
    std::string signature = "awake";
    // A row named X with reason Y that keeps the display on and belongs to group g adds "|X:Y:dg".
    // The group id is included because the icon depends on it.
    for (std::size_t i = 0; i < shown; ++i)
        signature += "|" + rows[i].name + ":" + rows[i].reason + (rows[i].keepsDisplay ? ":d" : ":s") +
                     (rows[i].group ? rows[i].group->id : std::string());
    if (signature == shownAwake_)
        return;
    shownAwake_ = signature;
    awakeNames_.clear();
    auto* list = new GroupList;
    if (rows.empty())
        list->addRow(quietRow(quorvel::tr("Nothing. Your Mac can sleep when it's idle."), "moon.zzz"));
    for (std::size_t i = 0; i < shown; ++i) {
        const batteryScreen::AwakeRow& awake = rows[i];
        auto* row = new GroupRow(i == 0, AppValueRow::separatorInset);
        // A hold that matches no app group is drawn as a system row, with no bundle path for its
        // icon.
        const bool system = !awake.group || awake.group->isSystemRow();
        row->content()->addWidget(new AppIcon(awake.group ? awake.group->bundlePath : std::nullopt, system,
                                              AppValueRow::iconSize));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* name = new TextLabel(q(awake.name), Fonts::body13, Theme::label);
        // Name and reason both give up their own width, so long text cannot push the status word
        // out of the row.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* reason = new TextLabel(q(awake.reason), Fonts::caption12, Theme::label3);
        reason->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(name);
        texts->addWidget(reason);
        row->content()->addLayout(texts, 1);
        row->content()->addSpacing(8);
        row->content()->addWidget(new StatusWord(q(batteryScreen::awakeWord(awake)), Tone::mute, 12));
        row->setAccessibleName(q(awake.name + ", " + awake.reason + ", " + batteryScreen::awakeWord(awake)));
        list->addRow(row);
        awakeNames_.push_back(awake.name);
    }
    awakeBody_.replace(list);
}

void BatteryScreen::refreshChart()
{
    // The window ends at the current time, so the chart is set on every refresh without a
    // signature. With now at 1,000,000 it starts at 395,200; the scale tops out at 100, with marks
    // at 100% and 50%.
    const double now = model_.services().clock->now();
    chart_->setContent({{{charge_, Theme::blue, true}},
                        now - week,
                        now,
                        100,
                        {{100, "100%"}, {50, "50%"}},
                        quorvel::tr("The line fills in as Quorvel watches."),
                        true});
}

// Gathers what the background work needs from the model first, then hands it over by value. The
// work must not touch this object, the model or any widget; its results come back in a Loaded.
void BatteryScreen::load()
{
    // Keyed by the range, the history tick and the unplug time: a new publish alone reads nothing again.
    const std::optional<BatterySample> battery = model_.snapshot().system.battery;
    // Whole seconds are enough for the key, and 0 stands for no battery or no unplug time. With
    // tick 12 and an unplug time of 1700.9 the key ends in "-12-1700".
    const long long unplugged =
        battery && battery->unpluggedAt ? static_cast<long long>(*battery->unpluggedAt) : 0;
    const std::string key = std::string(rawValue(mode_)) + "-" + std::to_string(model_.historyTick()) + "-" +
                            std::to_string(unplugged);
    // The shared pointer keeps the store alive until the background work has finished with it.
    const std::shared_ptr<HistoryStore> store = model_.historyStore();
    const std::function<std::vector<AssertionsReader::Hold>()> readHolds = model_.services().readPowerHolds;
    // Read once, so all queries end at the same moment. The time is not part of the key, or every
    // refresh would start a new load.
    const double now = model_.services().clock->now();
    // If the calendar cannot give the start of the day, 24 hours before now stands in for it.
    const double start = batteryScreen::rangeStart(
        mode_, battery, now, model_.services().calendar->startOfDay(now).value_or(now - 86400), model_.startedAt());
    load_.start(
        key,
        [store, readHolds, now, start] {
            // The sleep holds ask logind over the system bus, so they are read here too, never on the main
            // thread.
            Loaded loaded;
            // Calling an empty std::function throws, so without a reader the holds simply stay
            // empty.
            if (readHolds)
                loaded.holds = readHolds();
            // Holds do not need the store, so they are returned even without history; hasHistory
            // stays false to mark the other fields as unfilled.
            if (!store)
                return loaded;
            loaded.hasHistory = true;
            const double installedAt = store->installedAt(now);
            const std::vector<AppTotal> apps = store->topApps(start, now, 8, false, now);
            // Divided by 1000 to reach joules, the unit of the machine total it is weighed
            // against: 90,000 becomes 90.
            const double appsJoules = store->totalEnergyMJ(start, now, now) / 1000;
            // The machine total is used only if the range starts no more than 60 seconds before
            // the install time. With an install at 10,000, a start of 9,940 still counts and 9,939
            // gives no total.
            const std::optional<double> machineJoules =
                start >= installedAt - 60 ? store->systemEnergyJoules(start, now) : std::nullopt;
            loaded.charge = store->series(HistoryMetric::battery, now - week, now, 3600, std::nullopt, now);
            loaded.energy = batteryScreen::shares(apps, appsJoules, machineJoules);
            return loaded;
        },
        [this](Loaded loaded) {
            // Holds are replaced by each load, while shares and charge change only when the store
            // was read, so a load without a store leaves the earlier ones in place.
            holds_ = std::move(loaded.holds);
            if (loaded.hasHistory) {
                energy_ = std::move(loaded.energy);
                charge_ = std::move(loaded.charge);
            }
            // Cleared so that the usage list is built again from this load's result, even if its
            // shares match those on screen.
            shownUsage_.clear();
            // Touches widgets, so this callback has to run on the main thread.
            refresh();
        });
}

} // namespace quorvel
