/*
 * Builds the graphics screen once, then keeps its widgets in step with the model. Model signals
 * lead to refresh(), which rewrites the cards in place and hands the two lists to refreshByApp()
 * and refreshNeuralList(). Each of these compares a signature of its content with the last one
 * shown and swaps in a new list only on a difference. Results of the two background loads are kept
 * in members and reach the screen through a further refresh(). On a machine without a Neural
 * Engine its widgets stay null, so code touching them must run behind showsNeuralEngine().
 */
#include "QuorvelApp/Screens/Graphics/GraphicsScreen.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/FittingText.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/WholeNumber.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/PartScreens/AppValueRow.hpp"
#include "QuorvelApp/Screens/PartScreens/ExplainerRow.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Grey for the bars of the rows below the top app and of the "Everything else" row; only the first
// app's bar is blue.
constexpr DynamicColor otherMeter = fixedColor({174, 174, 178, 1.0});
constexpr DynamicColor neuralTint = fixedColor({88, 86, 214, 1.0});

// The number and its percent sign are separate pieces because they differ in font and colour. The
// number is text, not a value, so that a dash can stand in when there is no sample.
FittingText::Form readingForm(const std::string& number)
{
    return {{q(number), Fonts::bigReading, Theme::label, -0.9, 2, 0},
            {QStringLiteral("%"), FontStyle{17, FontWeight::medium}, Theme::label3}};
}

QVBoxLayout* columnIn(QWidget* owner, int spacing)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Icon, name over a second line, then whatever the caller adds at the right.
GroupRow* iconRow(bool isFirst, const std::optional<std::string>& path, bool isThisMac, const std::string& name,
                  const std::optional<std::string>& detail)
{
    // The separator inset and the icon size both come from AppValueRow, so these rows line up with
    // the ready-made AppValueRow rows that the neural list also uses.
    auto* row = new GroupRow(isFirst, AppValueRow::separatorInset);
    row->content()->addWidget(new AppIcon(path, isThisMac, AppValueRow::iconSize));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new TextLabel(q(name), Fonts::body13, Theme::label));
    if (detail)
        texts->addWidget(new TextLabel(q(*detail), Fonts::caption12, Theme::label3));
    // The stretch of 1 gives the texts all the spare width, which pushes whatever the caller adds
    // later to the right edge.
    row->content()->addLayout(texts, 1);
    row->setAccessibleName(q(detail ? name + ", " + *detail : name));
    return row;
}

// Right-aligned with digits of equal width, so values in successive rows line up digit under
// digit. A width of 0 leaves the label at its natural size.
TextLabel* valueLabel(const std::string& text, DynamicColor colour, int width = 0)
{
    FontStyle digits = Fonts::body13;
    digits.tabularDigits = true;
    auto* label = new TextLabel(q(text), digits, colour);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (width > 0)
        label->setFixedWidth(width);
    return label;
}

// A single message row for an empty list. It is built as a first row because it is the only one
// the list gets.
GroupRow* quietRow(const std::string& text)
{
    auto* row = new GroupRow(true, AppValueRow::separatorInset);
    row->content()->addWidget(new SymbolView("moon.zzz", 15, FontWeight::regular, Theme::label3, QSizeF(26, 26)));
    row->content()->addWidget(new TextLabel(q(text), Fonts::body13, Theme::label2), 1);
    row->setAccessibleName(q(text));
    return row;
}

// A proportional meter and the value at the right end of a row.
void addMeter(GroupRow* row, double meter, DynamicColor colour, const std::string& value)
{
    // The meter takes a fraction of its full length, not a percentage. The fixed bar and value
    // widths keep the bars of different rows comparable by eye.
    auto* bar = new Meter(meter, 5, colour);
    bar->setFixedWidth(140);
    row->content()->addWidget(bar, 0, Qt::AlignVCenter);
    row->content()->addWidget(valueLabel(value, Theme::label, 46));
}

} // namespace

// Builds the widgets from top to bottom and calls refresh() last, since refresh() uses the header,
// reading, meter and list members without null checks. The frame is initialised before body_,
// which needs the frame's column. The two list bodies start on null and get their real slots
// further down.
GraphicsScreen::GraphicsScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), frame_(this, q(quorvel::tr("Graphics"))), body_(frame_.column()),
      usersLoad_(loadRunner(model), loadExecutor(model)), dayLoad_(loadRunner(model), loadExecutor(model)),
      byAppBody_(nullptr), neuralBody_(nullptr)
{
    const GraphicsServices& graphics = model_.services().graphics;
    frame_.pane()->setSubtitle(
        q(graphicsScreen::subtitle(graphics.chipName, graphics.gpuCores, graphics.hasNeuralEngine)));
    QVBoxLayout* column = frame_.column();
    header_ = new PartHeader({});
    column->addWidget(header_);

    // Without a neural accelerator the graphics chip has the width to itself: no card describes hardware the
    // machine lacks.
    auto* cards = new QHBoxLayout;
    cards->setSpacing(14);
    cards->addWidget(buildChipCard(), 1);
    if (graphics.hasNeuralEngine)
        cards->addWidget(buildNeuralCard(), 1);
    column->addLayout(cards);

    auto* lists = new QHBoxLayout;
    lists->setSpacing(20);
    auto* left = new QWidget;
    QVBoxLayout* leftColumn = columnIn(left, 10);
    byAppHeader_ = new SectionHeader(q(quorvel::tr("Graphics chip by app")), QString());
    leftColumn->addWidget(byAppHeader_);
    auto* byAppSlot = new QVBoxLayout;
    leftColumn->addLayout(byAppSlot);
    leftColumn->addStretch(1);
    // Must be set before the first refresh(), which puts the app list into this body.
    byAppBody_ = SectionBody(byAppSlot);
    lists->addWidget(left, 1);
    if (graphics.hasNeuralEngine)
        lists->addWidget(buildNeuralColumn(), 1);
    column->addLayout(lists);
    column->addStretch(1);

    // Passing this as the context object ends the connection when the screen is destroyed, so the
    // lambda can't run on a dead screen.
    connect(&model_, &AppModel::snapshotChanged, this, [this] {
        body_.scheduleRefresh(this, [this] { refresh(); });
    });
    connect(&model_, &AppModel::hasDataChanged, this, [this] { body_.scheduleRefresh(this, [this] { refresh(); }); });
    // Fills the screen at once instead of waiting for the next publish; on a machine with a Neural
    // Engine it also starts the first read of its current users.
    refresh();
    // The only call of loadDay(): the 24-hour list is read once per screen and is not renewed
    // while the screen stays open.
    if (graphics.hasNeuralEngine)
        loadDay();
}

// The upper slot belongs to neuralBody_, whose content is replaced as data changes. The explainer
// sits outside that slot, so it is built once and survives each replacement.
QWidget* GraphicsScreen::buildNeuralColumn()
{
    auto* right = new QWidget;
    QVBoxLayout* rightColumn = columnIn(right, 10);
    auto* neuralSlot = new QVBoxLayout;
    neuralSlot->setSpacing(10);
    rightColumn->addLayout(neuralSlot);
    neuralBody_ = SectionBody(neuralSlot);
    auto* explainer = new GroupList;
    explainer->addRow(new ExplainerRow("sparkles", neuralTint,
                                       quorvel::tr("The Neural Engine runs Apple Intelligence and other AI on your Mac. "
                                                   "It's fast and uses little battery, so seeing it busy is a good "
                                                   "sign."),
                                       true));
    rightColumn->addWidget(explainer);
    rightColumn->addStretch(1);
    return right;
}

// The dash and the empty meter are placeholders until the constructor's refresh() fills them; the
// same dash returns whenever a snapshot has no graphics sample.
QWidget* GraphicsScreen::buildChipCard()
{
    auto* card = new Card(QMargins(20, 20, 20, 20));
    card->content()->setSpacing(10);
    card->content()->addWidget(new TextLabel(q(quorvel::tr("Graphics chip")), Fonts::caption12, Theme::label3));
    reading_ = new FittingText({readingForm("\u2013")}, 0.6);
    card->content()->addWidget(reading_);
    meter_ = new Meter(0, 5, Theme::blue);
    card->content()->addWidget(meter_);
    memoryLine_ = new TextLabel(QString(), Fonts::caption12, Theme::label3);
    card->content()->addWidget(memoryLine_);
    return card;
}

// Creating neuralWord_ here is what turns showsNeuralEngine() true, and with it the neural half of
// refresh(). This card and the neural column must therefore be built under the same condition.
QWidget* GraphicsScreen::buildNeuralCard()
{
    auto* card = new Card(QMargins(20, 20, 20, 20));
    card->content()->setSpacing(10);
    card->content()->addWidget(new TextLabel(q(quorvel::tr("Neural Engine")), Fonts::caption12, Theme::label3));
    neuralWord_ = new TextLabel(QString(), FontStyle{30, FontWeight::semibold}, Theme::label);
    card->content()->addWidget(neuralWord_);
    neuralCaption_ = wrappedText(QString(), Fonts::caption12, Theme::label3);
    card->content()->addWidget(neuralCaption_);
    return card;
}

// Joins the latest snapshot with the results of both loads. The users are pointers into the
// snapshot's app list, so the state is made afresh for each pass and must not be stored across
// publishes.
graphicsScreen::NeuralState GraphicsScreen::neuralState() const
{
    graphicsScreen::NeuralState state;
    state.hasNeuralEngine = model_.services().graphics.hasNeuralEngine;
    state.users = graphicsScreen::groupsHolding(model_.snapshot().apps, anePIDs_);
    state.checked = checkedANE_;
    state.day = aneDay_;
    return state;
}

// Safe to call repeatedly: labels are simply set again, and the lists guard themselves by
// signature. It also runs from both load callbacks, not only on a publish.
void GraphicsScreen::refresh()
{
    const Snapshot& snapshot = model_.snapshot();
    const std::optional<GPUSample>& gpu = snapshot.system.gpu;
    const graphicsScreen::NeuralState neural = neuralState();
    header_->setContent(graphicsScreen::header(snapshot.apps, gpu, neural));

    reading_->setForms({readingForm(gpu ? std::to_string(wholeNumber::rounded(gpu->percent)) : "\u2013")});
    // The sample is in percent and the meter wants a fraction, so 37 becomes 0.37; no sample gives
    // an empty bar.
    meter_->setValue(gpu ? gpu->percent / 100 : 0);
    // Two cases share the fallback text: no graphics sample at all, and a sample that lacks a
    // memory figure.
    memoryLine_->setText(q(gpu && gpu->memoryBytes ? trf("%@ of memory in use", Format::memory(*gpu->memoryBytes))
                                                   : quorvel::tr("Memory in use isn't reported")));

    byAppHeader_->setCaption(gpu ? q(graphicsScreen::byAppCaption(gpu->percent)) : QString());
    // The header may have no caption label, hence the null check. Without a sample the label is
    // hidden as well as emptied.
    if (byAppHeader_->captionLabel())
        byAppHeader_->captionLabel()->setVisible(gpu.has_value());
    refreshByApp();
    // Everything below uses widgets that exist only with a Neural Engine.
    if (!showsNeuralEngine())
        return;
    neuralWord_->setTracking(-0.6);
    neuralWord_->setText(q(neural.users.empty() ? quorvel::tr("Idle") : quorvel::tr("In use")));
    neuralCaption_->setText(q(graphicsScreen::neuralCaption(neural)));
    refreshNeuralList();
    // The load's callback calls refresh(), which comes back here. The unchanged period key stops
    // that from going round forever.
    loadUsers();
}

// Lists the top apps by graphics use, then a row for load that no listed user accounts for. All
// figures come from one snapshot, so bars, values and the remainder agree with each other.
void GraphicsScreen::refreshByApp()
{
    const Snapshot& snapshot = model_.snapshot();
    const std::optional<GPUSample>& gpu = snapshot.system.gpu;
    const std::vector<graphicsScreen::User> users = graphicsScreen::users(snapshot.apps, gpu);
    const double unassigned = graphicsScreen::unassigned(users, gpu);
    const std::size_t shown = std::min(users.size(), graphicsScreen::listedUsers);

    // The list is made again only when what it shows changed.
    std::string signature = model_.hasData() ? "1" : "0";
    // The raw percentage is included beside its displayed text because the bar's length follows
    // the raw value: a change too small for the text still has to redraw the bar.
    for (std::size_t i = 0; i < shown; ++i)
        signature += "|" + users[i].group->id + ":" + users[i].group->doing + ":" +
                     graphicsScreen::percentText(users[i].percent) + ":" + std::to_string(users[i].percent);
    signature += "|" + std::to_string(unassigned);
    // The signature begins with 0 or 1 and is never empty, so the first call, with shownByApp_
    // still empty, always builds the list.
    if (signature == shownByApp_)
        return;
    shownByApp_ = signature;
    // The ids and the flag describe the rows on screen, so they are reset only once a rebuild is
    // certain.
    byAppIDs_.clear();
    everythingElse_ = false;

    auto* list = new GroupList;
    // Returns before the "Everything else" row, which therefore appears only below at least one
    // named app, however large the unassigned load. It also makes the front() call below valid.
    if (users.empty()) {
        auto* row = new GroupRow(true, AppValueRow::separatorInset);
        const std::string text = model_.hasData() ? quorvel::tr("No app is using the graphics chip much right now.")
                                                  : quorvel::tr("Reading\u2026");
        row->content()->addWidget(new TextLabel(q(text), Fonts::body13, Theme::label2), 1);
        list->addRow(row);
        byAppBody_.replace(list);
        return;
    }
    // users() sorts by falling share, so the first is the largest and the app bars are scaled to
    // it.
    const double first = users.front().percent;
    for (std::size_t i = 0; i < shown; ++i) {
        const AppGroup& group = *users[i].group;
        GroupRow* row = iconRow(i == 0, group.bundlePath, group.isSystemRow(), group.name, group.doing);
        addMeter(row, graphicsScreen::meterValue(users[i].percent, first), i == 0 ? Theme::blue : otherMeter,
                 graphicsScreen::percentText(users[i].percent));
        list->addRow(row);
        byAppIDs_.push_back(group.id);
    }
    if (unassigned >= graphicsScreen::everythingElseFrom) {
        GroupRow* row = iconRow(false, std::nullopt, true, quorvel::tr("Everything else"),
                                quorvel::tr("Work macOS doesn't tie to one app"));
        // The remainder can exceed the top app, so the larger of the two is the divisor and the
        // bar never passes full. With a top app at 20, a remainder of 10 gives 0.5 and one of 30
        // gives 1. The 0.001 keeps the divisor above zero.
        addMeter(row, unassigned / std::max({first, unassigned, 0.001}), otherMeter,
                 Format::percent(unassigned, false));
        list->addRow(row);
        everythingElse_ = true;
    }
    byAppBody_.replace(list);
}

// Shows the past day's users when that history could be read, and otherwise the apps that have the
// engine open now. A day that was read but is empty still counts as history.
void GraphicsScreen::refreshNeuralList()
{
    const graphicsScreen::NeuralState neural = neuralState();
    // The entries of the day are not part of the signature. New load results are noticed because
    // the callbacks clear shownNeural_, which no signature can equal.
    std::string signature = aneDay_ ? "day" : "now";
    for (const AppGroup* group : neural.users)
        signature += "|" + group->id + ":" + group->doing;
    // Both loads must have finished before the list may say that nothing uses the engine; until
    // then an empty list means the answer is still pending.
    signature += checkedANE_ && aneDayLoaded_ ? "|checked" : "|looking";
    if (signature == shownNeural_)
        return;
    shownNeural_ = signature;
    neuralIDs_.clear();

    auto* block = new QWidget;
    QVBoxLayout* column = columnIn(block, 10);
    auto* list = new GroupList;
    if (aneDay_) {
        column->addWidget(new SectionHeader(q(quorvel::tr("Neural Engine, used in the last 24 hours by")),
                                            q(quorvel::tr("Share of its work \u00B7 on-device AI, no internet needed"))));
        if (aneDay_->empty())
            list->addRow(quietRow(quorvel::tr("Nothing used it.")));
        for (std::size_t i = 0; i < aneDay_->size(); ++i) {
            const PowerLogImporter::NeuralEngineUse& entry = (*aneDay_)[i];
            // The second line depends on the current users too, which is why their ids are in the
            // signature even while the day is shown.
            GroupRow* row = iconRow(i == 0, entry.bundlePath, entry.isSystem, entry.name,
                                    graphicsScreen::detailFor(entry, neural));
            row->content()->addSpacing(8);
            // The share is a fraction of the engine's work, so 0.25 is shown as 25 percent.
            row->content()->addWidget(valueLabel(Format::percent(entry.share * 100, false), Theme::label2));
            list->addRow(row);
            // These are ids of history entries; the other branch stores app group ids in the same
            // member.
            neuralIDs_.push_back(entry.id);
        }
    } else {
        column->addWidget(new SectionHeader(q(quorvel::tr("Neural Engine, in use by")),
                                            q(quorvel::tr("On-device AI, no internet needed"))));
        if (neural.users.empty())
            list->addRow(quietRow(checkedANE_ && aneDayLoaded_ ? quorvel::tr("Nothing right now.")
                                                               : quorvel::tr("Looking\u2026")));
        // Only the rows are capped. The card's caption counts every group in neural.users.
        for (std::size_t i = 0; i < std::min(neural.users.size(), graphicsScreen::listedUsers); ++i) {
            const AppGroup& group = *neural.users[i];
            list->addRow(new AppValueRow(model_, group, group.doing, std::string(), i == 0));
            neuralIDs_.push_back(group.id);
        }
    }
    column->addWidget(list);
    neuralBody_.replace(block);
}

// Finds the processes that hold the engine open. The key is the number of whole ten-second periods
// of uptime: 1234.5 and 1239.9 both give 123, and 1240 gives 124 and permits a new read.
void GraphicsScreen::loadUsers()
{
    // At most once per ten seconds of uptime, while the model publishes.
    const auto period = static_cast<long long>(std::floor(model_.snapshot().uptime / 10));
    // Copied out of the model so that the background job doesn't touch the screen or the model. An
    // empty function yields no processes rather than a failed call.
    std::function<std::vector<std::int32_t>()> read = model_.services().graphics.neuralEngineUsers;
    usersLoad_.start(
        std::to_string(period), [read] { return read ? read() : std::vector<std::int32_t>{}; },
        [this](std::vector<std::int32_t> pids) {
            anePIDs_ = std::move(pids);
            // Set even when no process was found, which lets the texts move from "looking" to
            // "nothing".
            checkedANE_ = true;
            shownNeural_.clear();
            refresh();
        });
}

// Reads the engine's use over the past day. The key is constant because one result serves the
// whole life of the screen.
void GraphicsScreen::loadDay()
{
    auto read = model_.services().graphics.neuralEngineDay;
    // The job captures this shared pointer, which keeps the guide alive until the read ends. The
    // clock is captured as a plain pointer and must outlive the job.
    const std::shared_ptr<const ProcessGuide> guide = model_.guide();
    const Clock* clock = model_.services().clock;
    dayLoad_.start(
        "day",
        [read, guide, clock]() -> Day {
            if (!read)
                return std::nullopt;
            // The start of the range is 86,400 seconds, one day, before the moment the job runs.
            return read(guide, clock->now() - 86400);
        },
        [this](Day day) {
            // An absent result stays absent, so the list falls back to the current users; a result
            // that filtering empties stays a day with no entries.
            aneDay_ = day ? Day(graphicsScreen::keptDay(std::move(*day))) : std::nullopt;
            // Marks the attempt as finished even without a result; otherwise the fallback list
            // would say "Looking…" for good.
            aneDayLoaded_ = true;
            shownNeural_.clear();
            refresh();
        });
}

} // namespace quorvel
