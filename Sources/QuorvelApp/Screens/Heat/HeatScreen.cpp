/*
 * Lays out the sensors, fans and 24-hour chart once, then redraws them from the model. Snapshot,
 * data and fan-control changes schedule refresh(), which passes the current state through the
 * heatScreen functions and on to the widgets. The sensor list and fan tiles are rebuilt only when
 * a signature string of their content changes, while the curve editor and rules list are kept
 * alive as long as they apply. Chart points arrive separately: load() queries the history store
 * and its callback puts them in history_ and redraws the chart.
 */
#include "QuorvelApp/Screens/Heat/HeatScreen.hpp"

#include "QuorvelApp/Design/FittingText.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Heat/FanCurveEditor.hpp"
#include "QuorvelApp/Screens/Heat/FanModeHeader.hpp"
#include "QuorvelApp/Screens/Heat/FanRulesList.hpp"
#include "QuorvelApp/Screens/Heat/FanSpeedControl.hpp"
#include "QuorvelApp/Screens/Heat/HeatScreenContent.hpp"
#include "QuorvelApp/Screens/PartScreens/AppValueRow.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Screens/PartScreens/SeriesChart.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Both are in seconds: the chart covers 86400 of them in steps of 600, which makes 144 ten-minute
// steps.
constexpr double day = 86400;
constexpr double bucket = 600;
constexpr DynamicColor coolMeter = fixedColor({174, 174, 178, 1.0});

QVBoxLayout* columnIn(QWidget* owner, int spacing)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Adds a nested layout that holds a place in the column. A section can be swapped or emptied
// inside it without moving the widgets before and after it.
QVBoxLayout* slotIn(QVBoxLayout* column)
{
    auto* slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(slot);
    return slot;
}

DynamicColor colourOf(heatScreen::SensorColour colour)
{
    switch (colour) {
    case heatScreen::SensorColour::red:
        return Theme::red;
    case heatScreen::SensorColour::orange:
        return Theme::orange;
    case heatScreen::SensorColour::grey:
        // Grey shares the return after the switch, so the function has a result for a value
        // outside the enum as well.
        break;
    }
    return coolMeter;
}

heatScreen::FanOffer offerOf(const AppModel& model)
{
    return {model.fanControlOn(), model.helperRunning()};
}

// Builds one sensor line: name, meter and reading. isFirst also makes the reading semibold, which
// marks the hottest sensor as long as the parts arrive hottest first; nothing here sorts them.
GroupRow* sensorRow(const SensorPart& part, bool isFirst)
{
    auto* row = new GroupRow(isFirst, 16);
    row->setFixedHeight(40);
    auto* name = new TextLabel(q(part.name), Fonts::body13, Theme::label);
    // Ignored drops the name's own width from the layout's sums, so a long sensor name gets the
    // space left over instead of pushing the meter and reading out of line.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->content()->addWidget(name, 1);
    // The meter takes a fraction of 100°, so 78° fills 0.78 of it.
    auto* meter = new Meter(part.celsius / 100, 5, colourOf(heatScreen::sensorColour(part.celsius)));
    meter->setFixedWidth(150);
    row->content()->addWidget(meter, 0, Qt::AlignVCenter);
    const std::string text = heatScreen::reading(part.celsius);
    auto* value = new TextLabel(q(text), FontStyle{13, isFirst ? FontWeight::semibold : FontWeight::regular,
                                                   FontDesign::standard, true},
                                Theme::label);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFixedWidth(40);
    row->content()->addWidget(value);
    row->setAccessibleName(q(part.name + ", " + text));
    return row;
}

// Builds one fan's tile and writes the sentence for screen readers into spoken, which the caller
// also records in fanTiles_. With meters false, the position bar and range are left out of both
// the tile and the sentence.
QWidget* fanTile(const FanSample& fan, std::size_t index, bool meters, std::string& spoken)
{
    auto* tile = new QWidget;
    QVBoxLayout* column = columnIn(tile, 4);
    const std::string name = heatScreen::fanName(fan, index);
    column->addWidget(new TextLabel(q(name), Fonts::caption12, Theme::label3));
    const std::string speed = heatScreen::fanSpeed(fan.rpm);
    FittingText::Form form{{q(speed), Fonts::bigReading, Theme::label, -0.9, 4, 0}};
    if (heatScreen::showsUnit(fan.rpm))
        form.push_back({q(quorvel::tr("rpm")), FontStyle{15, FontWeight::medium}, Theme::label3});
    column->addWidget(new FittingText({form}, 0.7));
    spoken = name + ", " + speed + (heatScreen::showsUnit(fan.rpm) ? " " + quorvel::tr("rpm") : std::string());
    if (meters) {
        const double position = heatScreen::fanPosition(fan);
        // The bar turns orange in the top quarter of the range. For a fan running from 1200 to
        // 6500 rpm that starts at 1200 + 0.75 × 5300 = 5175 rpm.
        auto* meter = new Meter(position, 5, position >= 0.75 ? Theme::orange : Theme::blue);
        meter->setFixedWidth(130);
        column->addWidget(meter);
        if (std::optional<std::string> range = heatScreen::fanRange(fan)) {
            column->addWidget(new TextLabel(q(*range), Fonts::caption12, Theme::label3));
            spoken += ", " + *range;
        }
    }
    tile->setAccessibleName(q(spoken));
    return tile;
}

} // namespace

// Members are initialised in the order the class declares them, so frame_ has to stay declared
// ahead of refreshes_, which uses its column. The three section bodies start on nullptr and get
// their real slots in buildSensors() and buildFans(). Those must therefore run before the first
// refresh().
HeatScreen::HeatScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), frame_(this, q(quorvel::tr("Heat & Fans"))), load_(loadRunner(model), loadExecutor(model)),
      refreshes_(frame_.column()), sensorBody_(nullptr), tilesBody_(nullptr), rulesBody_(nullptr)
{
    QVBoxLayout* column = frame_.column();
    header_ = new PartHeader({});
    column->addWidget(header_);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(20);
    columns->addWidget(buildSensors(), 1, Qt::AlignTop);
    columns->addWidget(buildFans(), 1, Qt::AlignTop);
    column->addLayout(columns);

    auto* chartBlock = new QVBoxLayout;
    chartBlock->setSpacing(10);
    chartBlock->addWidget(new SectionHeader(q(quorvel::tr("Hottest reading, last 24 hours")), std::nullopt));
    chart_ = new SeriesChart({}, 130);
    chartBlock->addWidget(chart_);
    column->addLayout(chartBlock);
    column->addStretch(1);

    // These three signals can fire close together, so they go through one scheduled refresh
    // instead of each calling refresh() directly. The history tick affects just the chart and goes
    // straight to load().
    for (auto signal : {&AppModel::snapshotChanged, &AppModel::hasDataChanged, &AppModel::fansChanged})
        connect(&model_, signal, this, [this] { refreshes_.scheduleRefresh(this, [this] { refresh(); }); });
    connect(&model_, &AppModel::historyTickChanged, this, [this] { load(); });
    refresh();
}

QWidget* HeatScreen::buildSensors()
{
    auto* sensors = new QWidget;
    QVBoxLayout* column = columnIn(sensors, 10);
    column->addWidget(new SectionHeader(q(quorvel::tr("Sensors")), q(quorvel::tr("Hottest first"))));
    sensorBody_ = SectionBody(slotIn(column));
    column->addWidget(wrappedText(q(quorvel::tr("Bars run from 0\u00B0 to 100\u00B0, where the Mac slows itself down.")),
                                  Fonts::caption12, Theme::label3));
    return sensors;
}

// Creates the fan column in its fixed order: mode header, card, rules slot, speed control, note.
// The rules slot stays empty, and the card has no curve editor, until refreshFans() finds that
// they apply.
QWidget* HeatScreen::buildFans()
{
    auto* fans = new QWidget;
    QVBoxLayout* column = columnIn(fans, 10);
    modeHeader_ = new FanModeHeader(model_);
    column->addWidget(modeHeader_);

    fanCard_ = new Card(QMargins(20, 18, 20, 18));
    fanCard_->content()->setSpacing(14);
    noFans_ = wrappedText(QString(), Fonts::body13, Theme::label2);
    fanCard_->content()->addWidget(noFans_);
    tilesBody_ = SectionBody(slotIn(fanCard_->content()));
    column->addWidget(fanCard_);

    rulesBody_ = SectionBody(slotIn(column));
    speed_ = new FanSpeedControl(model_);
    column->addWidget(speed_);
    note_ = wrappedText(QString(), Fonts::caption12, Theme::label3);
    column->addWidget(note_);
    return fans;
}

// Redraws the whole screen from the current snapshot. The chart is drawn first with the points
// already held, so its time window moves up to now. load() then asks for points, and its callback
// draws the chart again.
void HeatScreen::refresh()
{
    const Snapshot& snapshot = model_.snapshot();
    const HeatSample& heat = snapshot.system.heat;
    FanControl& fans = model_.fans();
    frame_.pane()->setSubtitle(q(heatScreen::subtitle(heat, model_.hasData())));
    header_->setContent(heatScreen::header(heat, model_.hasData(), fans.mode(), fans.activity(), snapshot.apps));
    refreshSensors();
    refreshFans();
    refreshChart();
    load();
}

void HeatScreen::refreshSensors()
{
    const std::vector<SensorPart>& parts = model_.snapshot().system.heat.parts;
    // The signature starts with a fixed word, so it differs from the empty shownSensors_ even with
    // no sensors, and the first pass still builds the "No readable sensors" row. It carries the
    // raw value beside the rounded one because the meter shows fractions: 78.1 and 78.4 both read
    // 78° but fill the bar differently.
    std::string signature = "sensors";
    for (const SensorPart& part : parts)
        signature += "|" + part.name + ":" + heatScreen::reading(part.celsius) + ":" + std::to_string(part.celsius);
    if (signature == shownSensors_)
        return;
    shownSensors_ = signature;
    // The recorded rows are cleared along with the list they describe, then refilled in the same
    // loop that adds the new rows.
    sensorRows_.clear();
    auto* list = new GroupList;
    if (parts.empty()) {
        auto* row = new GroupRow(true, AppValueRow::separatorInset);
        const std::string text = quorvel::tr("No readable sensors on this Mac.");
        row->content()->addWidget(new TextLabel(q(text), Fonts::body13, Theme::label2));
        row->content()->addStretch(1);
        row->setAccessibleName(q(text));
        list->addRow(row);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        list->addRow(sensorRow(parts[i], i == 0));
        sensorRows_.push_back(parts[i].name + " " + heatScreen::reading(parts[i].celsius));
    }
    sensorBody_.replace(list);
}

// Decides which fan controls apply and updates them to match. hasFans and canOffer drive the rest,
// and both must be checked before heat.fans.front() is used, because front() on an empty vector is
// undefined.
void HeatScreen::refreshFans()
{
    const HeatSample& heat = model_.snapshot().system.heat;
    FanControl& fans = model_.fans();
    const bool canOffer = heatScreen::canOfferFanControl(heat, offerOf(model_));
    const bool hasFans = !heat.fans.empty();
    modeHeader_->refresh(hasFans, canOffer);

    // The editor needs a real speed range as well as an editable curve. hasFans comes first so
    // that front() isn't evaluated without fans.
    const bool editable = hasFans && heatScreen::curveEditable(fans.mode(), canOffer) &&
                          heat.fans.front().minRPM < heat.fans.front().maxRPM;
    noFans_->setVisible(!hasFans);
    noFans_->setText(q(heatScreen::noFanText(model_.machine().modelName)));
    // Tiles and editor trade places: the meters and ranges show exactly when the curve editor
    // doesn't.
    refreshTiles(!editable);
    refreshEditor(editable);

    // Looser than editable, since it ignores the speed range. With a fan whose minimum equals its
    // maximum, the rules show but the editor doesn't.
    const bool rules = canOffer && fans.mode().kind == FanControl::Mode::Kind::curve;
    if (rules && !rules_) {
        rules_ = new FanRulesList(fans);
        rulesBody_.replace(rules_);
    } else if (!rules && rules_) {
        // rules_ is cleared before the slot drops the list, so the policyChanged() check below,
        // and rulesList(), can't reach a list that is going away.
        rules_ = nullptr;
        rulesBody_.replace(nullptr);
    }
    if (rules_)
        rules_->policyChanged();

    speed_->setVisible(canOffer);
    // canOffer already implies at least one fan, so front() is valid here. The control itself
    // hides its slider unless a fixed share is held.
    if (canOffer)
        speed_->refresh(std::make_pair(heat.fans.front().minRPM, heat.fans.front().maxRPM));

    fanNote_ = heatScreen::fanNote(heat, canOffer, model_.fanControlOn());
    note_->setText(q(fanNote_));
}

void HeatScreen::refreshTiles(bool meters)
{
    const std::vector<FanSample>& fans = model_.snapshot().system.heat.fans;
    // The first word records whether meters are shown, so switching between the two tile styles
    // rebuilds the tiles even when the speeds are unchanged.
    std::string signature = meters ? "meters" : "plain";
    for (const FanSample& fan : fans)
        signature += "|" + heatScreen::fanSpeed(fan.rpm) + ":" + std::to_string(heatScreen::fanPosition(fan)) + ":" +
                     heatScreen::fanRange(fan).value_or("");
    if (signature == shownTiles_)
        return;
    shownTiles_ = signature;
    fanTiles_.clear();
    if (fans.empty()) {
        tilesBody_.replace(nullptr);
        return;
    }
    auto* row = new QWidget;
    auto* tiles = new QHBoxLayout(row);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(24);
    for (std::size_t i = 0; i < fans.size(); ++i) {
        std::string spoken;
        tiles->addWidget(fanTile(fans[i], i, meters, spoken), 0, Qt::AlignTop);
        fanTiles_.push_back(spoken);
    }
    // The trailing stretch keeps the tiles together at the left instead of spreading them across
    // the card.
    tiles->addStretch(1);
    tilesBody_.replace(row);
}

// Creates, updates or removes the curve editor. When editable is true the caller has already
// checked that there is a fan, which front() below relies on.
void HeatScreen::refreshEditor(bool editable)
{
    const HeatSample& heat = model_.snapshot().system.heat;
    if (!editable) {
        if (editor_) {
            // hide() takes the editor off the screen at once, while deleteLater() destroys it once
            // control is back in the event loop, so one of its own handlers may still be running.
            // Clearing editor_ makes the next editable pass build a new one.
            editor_->hide();
            editor_->deleteLater();
            editor_ = nullptr;
        }
        return;
    }
    const fanCurve::SpeedRange range{heat.fans.front().minRPM, heat.fans.front().maxRPM};
    if (!editor_) {
        // A new editor starts idle; one kept across redraws keeps a drag under way.
        editor_ = new FanCurveEditor(model_.fans(), range, heat.cpuCelsius);
        fanCard_->content()->addWidget(editor_);
        return;
    }
    // Range and temperature go in before the policy is shown, so the curve is redrawn against
    // current inputs.
    editor_->setInputs(range, heat.cpuCelsius);
    editor_->policyChanged();
}

void HeatScreen::refreshChart()
{
    const double now = model_.services().clock->now();
    // The window always ends at the current time, so the same points sit further left on each
    // later redraw until new ones arrive.
    chart_->setContent({{{history_, Theme::orange, true}},
                        now - day,
                        now,
                        110,
                        {{100, "100\u00B0"}, {50, "50\u00B0"}},
                        quorvel::tr("The line fills in as Quorvel watches."),
                        true});
}

// Requests the last day's heat series, using the history tick as the load's key. Does nothing
// without a history store, in which case the chart keeps the points it has.
void HeatScreen::load()
{
    const std::shared_ptr<HistoryStore> store = model_.historyStore();
    if (!store)
        return;
    const double now = model_.services().clock->now();
    load_.start(
        std::to_string(model_.historyTick()),
        [store, now] { return store->series(HistoryMetric::heat, now - day, now, bucket, std::nullopt, now); },
        [this](std::vector<SeriesPoint> points) {
            history_ = std::move(points);
            refreshChart();
        });
}

} // namespace quorvel
