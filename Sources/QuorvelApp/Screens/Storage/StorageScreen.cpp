/*
 * Builds the storage page once and then keeps it current from two sources. The model's snapshot
 * gives free space and the apps that write, which refresh() draws; load() gathers volumes, the
 * processes holding them, the size breakdown and daily totals, stores them and calls refresh()
 * again. When the cached sizes need it, load() goes on to measure(), which replaces only the
 * breakdown. The build functions must run before the first refresh(), because it writes into the
 * widgets they create. An eject goes through EjectFlow, which ends by asking for a fresh load.
 */
#include "QuorvelApp/Screens/Storage/StorageScreen.hpp"

#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/FittingText.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/PartScreens/AppValueRow.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Screens/PartScreens/StackBar.hpp"
#include "QuorvelApp/Screens/PartScreens/Swatch.hpp"
#include "QuorvelApp/Screens/Storage/EjectFlow.hpp"
#include "QuorvelApp/Screens/Storage/InstalledSizeMeasurement.hpp"
#include "QuorvelApp/Screens/Storage/WrittenDaysChart.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/Format/Format.hpp"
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

constexpr DynamicColor systemGrey = fixedColor({142, 142, 147, 1.0});
constexpr DynamicColor filesPurple = fixedColor({88, 86, 214, 1.0});
constexpr DynamicColor clearableGrey = fixedColor({199, 199, 204, 1.0});
constexpr double diskRowInset = 54;
// Matches the 26 point icon plus the 12 point gap in a disk row, so the warning and its button
// line up under the disk's name. Change it together with those two.
constexpr int holderIndent = 38;

// Some categories share a colour: plain "used" takes the apps' blue, and reserved space takes the
// grey of clearable space. Free space leaves the switch and gets the fill colour, as would a value
// outside the enum.
DynamicColor colourOf(storageScreen::CategoryColour colour)
{
    switch (colour) {
    case storageScreen::CategoryColour::system:
        return systemGrey;
    case storageScreen::CategoryColour::apps:
    case storageScreen::CategoryColour::used:
        return Theme::blue;
    case storageScreen::CategoryColour::files:
        return filesPurple;
    case storageScreen::CategoryColour::clearable:
    case storageScreen::CategoryColour::reserved:
        return clearableGrey;
    case storageScreen::CategoryColour::free:
        break;
    }
    return Theme::fill;
}

// Passing the owner installs the layout on it. The margins are set to zero because Qt would
// otherwise add the style's default ones, and nested blocks would no longer line up.
QVBoxLayout* columnIn(QWidget* owner, int spacing)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Puts the number in the large font and the unit with the word "free" in a smaller one; parts of
// "212" and "GB" read "212 GB free". Without a disk sample the form is empty, and
// refreshVolumeCard() hides the reading.
FittingText::Form freeForm(const std::optional<DiskSample>& disk)
{
    if (!disk)
        return {};
    const Format::Parts parts = Format::diskParts(disk->free);
    return {{q(parts.value), Fonts::bigReading, Theme::label, -0.9, 3, 0},
            {q(trf("%@ free", parts.unit)), FontStyle{15, FontWeight::medium}, Theme::label3}};
}

// A quiet one-line row: a symbol (or none) and a grey sentence.
GroupRow* quietRow(const std::string& text, const char* symbol, DynamicColor colour)
{
    auto* row = new GroupRow(true, AppValueRow::separatorInset);
    if (symbol)
        row->content()->addWidget(new SymbolView(symbol, 15, FontWeight::regular, Theme::label3, QSizeF(26, 26)));
    row->content()->addWidget(wrappedText(q(text), Fonts::body13, colour), 1);
    row->setAccessibleName(q(text));
    return row;
}

} // namespace

// The three section bodies start out as null placeholders. The build functions called below
// replace them with bodies tied to a slot in the layout, which has to happen before refresh() puts
// anything into them.
StorageScreen::StorageScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), frame_(this, q(quorvel::tr("Storage"))),
      load_(loadRunner(model), loadExecutor(model)), measured_(loadRunner(model), loadExecutor(model)),
      alive_(std::make_shared<StorageScreen*>(this)), refreshes_(frame_.column()), legendBody_(nullptr),
      writersBody_(nullptr), disksBody_(nullptr)
{
    QVBoxLayout* column = frame_.column();
    header_ = new PartHeader({});
    column->addWidget(header_);
    column->addWidget(buildVolumeCard());

    auto* lists = new QHBoxLayout;
    lists->setSpacing(20);
    auto* left = new QWidget;
    QVBoxLayout* leftColumn = columnIn(left, PartScreenFrame::blockSpacing);
    leftColumn->addWidget(buildDisks());
    leftColumn->addWidget(buildWrittenEachDay());
    leftColumn->addStretch(1);
    // Both columns get a stretch of 1 and so an equal share of the width. The stretch at the foot
    // of each keeps a short column at the top instead of spreading its blocks out.
    lists->addWidget(left, 1);
    auto* right = new QWidget;
    QVBoxLayout* rightColumn = columnIn(right, PartScreenFrame::blockSpacing);
    rightColumn->addWidget(buildWriters());
    rightColumn->addWidget(buildSystemData());
    rightColumn->addStretch(1);
    lists->addWidget(right, 1);
    column->addLayout(lists);
    column->addStretch(1);

    // Both signals ask for the same redraw through refreshes_, and neither starts a load: a new
    // snapshot changes only what the model already holds.
    for (auto signal : {&AppModel::snapshotChanged, &AppModel::hasDataChanged})
        connect(&model_, signal, this, [this] { refreshes_.scheduleRefresh(this, [this] { refresh(); }); });
    // A new history tick also gives load() a new key.
    connect(&model_, &AppModel::historyTickChanged, this, [this] { load(false); });
    // Draws from the model and the still empty lists, so the page has content while the first load
    // is under way.
    refresh();
    load(false);
}

StorageScreen::~StorageScreen()
{
    // The apply steps of both loaders hold a plain pointer to this screen, so they are cancelled
    // before it goes. Callbacks from the measurement and the eject flow hold a weak reference to
    // alive_ instead and check it themselves.
    load_.cancel();
    measured_.cancel();
}

QWidget* StorageScreen::buildVolumeCard()
{
    auto* card = new Card(QMargins(20, 20, 20, 20));
    card->content()->setSpacing(14);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    volumeIcon_ = new AppIcon(std::string("/"), false, 36);
    top->addWidget(volumeIcon_, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    volumeName_ = new TextLabel(q(quorvel::tr("Macintosh HD")), FontStyle{15, FontWeight::semibold}, Theme::label);
    // The label's own width is ignored in the layout, so a long disk name cannot widen the card or
    // push the free reading aside.
    volumeName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    usedLine_ = new TextLabel(QString(), Fonts::caption12, Theme::label3);
    names->addWidget(volumeName_);
    names->addWidget(usedLine_);
    top->addLayout(names, 1);
    freeReading_ = new FittingText({}, 0.6);
    top->addWidget(freeReading_, 0, Qt::AlignVCenter);
    card->content()->addLayout(top);
    bar_ = new StackBar({}, 12);
    card->content()->addWidget(bar_);
    // An empty layout marks the legend's place in the card, so refreshLegend() can swap the whole
    // legend without touching what is around it.
    auto* legendSlot = new QVBoxLayout;
    legendSlot->setContentsMargins(0, 0, 0, 0);
    card->content()->addLayout(legendSlot);
    legendBody_ = SectionBody(legendSlot);
    return card;
}

QWidget* StorageScreen::buildDisks()
{
    auto* section = new QWidget;
    QVBoxLayout* column = columnIn(section, 10);
    column->addWidget(new SectionHeader(q(quorvel::tr("Disks")), std::nullopt));
    auto* slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(slot);
    disksBody_ = SectionBody(slot);
    return section;
}

QWidget* StorageScreen::buildWriters()
{
    auto* section = new QWidget;
    QVBoxLayout* column = columnIn(section, 10);
    // Takes an empty caption where the Disks header takes none at all, because refresh() fills
    // this one in later.
    writersHeader_ = new SectionHeader(q(quorvel::tr("Writing right now")), QString());
    column->addWidget(writersHeader_);
    auto* slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(slot);
    writersBody_ = SectionBody(slot);
    return section;
}

QWidget* StorageScreen::buildWrittenEachDay()
{
    auto* section = new QWidget;
    QVBoxLayout* column = columnIn(section, 10);
    column->addWidget(new SectionHeader(q(quorvel::tr("Written each day")),
                                        q(quorvel::tr("As macOS counts it, temporary files included"))));
    days_ = new WrittenDaysChart;
    column->addWidget(days_);
    return section;
}

QWidget* StorageScreen::buildSystemData()
{
    auto* card = new Card(QMargins(20, 20, 20, 20));
    // The paragraphs take the card's width, so each wraps to the height it needs.
    card->content()->setAlignment(Qt::Alignment());
    card->content()->setSpacing(8);
    card->content()->addWidget(new TextLabel(q(quorvel::tr("What is System Data?")), Fonts::sectionTitle, Theme::label));
    card->content()->addWidget(wrappedText(
        q(quorvel::tr("Caches, logs and Time Machine snapshots kept on this Mac. It looks large, but macOS clears most "
                      "of it by itself when space runs low. You don't need to delete it.")),
        Fonts::body13, Theme::label2));
    card->content()->addWidget(wrappedText(
        q(quorvel::tr("Quorvel counts it inside \u201CYour files and data\u201D. Splitting out Documents and Photos "
                      "would mean asking for access to those folders, so it doesn't.")),
        Fonts::caption12, Theme::label3));
    return card;
}

// Draws everything from the current snapshot and the results of the last load, and fetches
// nothing. It can therefore run after either one changes, in any order, once the widgets exist.
void StorageScreen::refresh()
{
    const Snapshot& snapshot = model_.snapshot();
    frame_.pane()->setSubtitle(q(storageScreen::subtitle(storageScreen::startup(volumes_))));
    header_->setContent(storageScreen::header(snapshot));
    refreshVolumeCard();
    refreshWriters();
    refreshDisks();
    days_->setColumns(storageScreen::dayColumns(written_));
    const std::optional<std::string> caption = storageScreen::writtenCaption(written_);
    writersHeader_->setCaption(q(caption.value_or("")));
    // The label may be absent, hence the test. It is hidden when there is no caption, not just
    // left with empty text.
    if (writersHeader_->captionLabel())
        writersHeader_->captionLabel()->setVisible(caption.has_value());
}

// Mixes data of two ages: the disk sample comes from the current snapshot, while the breakdown and
// the volume's name come from the last load.
void StorageScreen::refreshVolumeCard()
{
    const std::optional<DiskSample>& disk = model_.snapshot().system.disk;
    const VolumeInfo* startup = storageScreen::startup(volumes_);
    // Until a load has brought the startup volume, the card keeps the standard name it was built
    // with.
    volumeName_->setText(q(startup ? startup->name : quorvel::tr("Macintosh HD")));
    const std::optional<std::string> used = storageScreen::usedLine(disk);
    usedLine_->setText(q(used.value_or("")));
    usedLine_->setVisible(used.has_value());
    freeReading_->setForms({freeForm(disk)});
    freeReading_->setVisible(disk.has_value());
    // Kept as a member because the bar below and the legend both read it, which gives them the
    // same categories in the same order and colours.
    categories_ = storageScreen::categories(breakdown_, disk);
    std::vector<StackBar::Segment> segments;
    for (const storageScreen::Category& category : categories_)
        segments.push_back({static_cast<double>(category.bytes), colourOf(category.colour)});
    bar_->setSegments(std::move(segments));
    refreshLegend();
}

void StorageScreen::refreshLegend()
{
    // Joins the visible texts into one string, such as "Apps:80 GB|Free:212 GB|", and compares it
    // with the one last drawn. Refreshes come often, and unchanged text leaves the existing
    // widgets in place.
    std::string signature;
    for (const storageScreen::Category& category : categories_)
        signature += category.name + ":" + category.text + "|";
    if (signature == shownLegend_)
        return;
    shownLegend_ = signature;
    auto* legend = new QWidget;
    auto* row = new QHBoxLayout(legend);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(22);
    FontStyle valueFont{12, FontWeight::medium};
    // Digits of equal width keep the legend from shifting sideways as the values change.
    valueFont.tabularDigits = true;
    for (const storageScreen::Category& category : categories_) {
        auto* item = new QWidget;
        auto* parts = new QHBoxLayout(item);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(5);
        parts->addWidget(new Swatch(colourOf(category.colour), 9, 3), 0, Qt::AlignVCenter);
        parts->addWidget(new TextLabel(q(category.name), Fonts::caption12, Theme::label3));
        parts->addWidget(new TextLabel(q(category.text), valueFont, Theme::label));
        // The name and the value are separate labels, so the item gives assistive tools both in
        // one phrase.
        item->setAccessibleName(q(category.name + ", " + category.text));
        row->addWidget(item);
    }
    row->addStretch(1);
    // One line: what does not fit is cut at the card's edge.
    legend->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    legendBody_.replace(legend);
}

void StorageScreen::refreshWriters()
{
    const std::vector<const AppGroup*> writers = storageScreen::topWriters(model_.snapshot().apps);
    const std::size_t shown = std::min(writers.size(), storageScreen::listedWriters);
    // The fixed word keeps the signature from being empty, so a list without writers still differs
    // from an empty shownWriters_ and gets its quiet row.
    std::string signature = "writers";
    // Uses the formatted rate, not the raw number, so two rates that read the same cause no
    // rebuild. The id is included so that a different app with the same texts still does.
    for (std::size_t i = 0; i < shown; ++i)
        signature += "|" + writers[i]->id + ":" + writers[i]->doing + ":" + Format::rate(writers[i]->diskWriteBps);
    if (signature == shownWriters_)
        return;
    shownWriters_ = signature;
    // Cleared only once a rebuild is certain, so the names kept here go on matching the rows on
    // screen.
    writerRows_.clear();
    auto* list = new GroupList;
    if (shown == 0)
        list->addRow(quietRow(quorvel::tr("Nothing is writing much right now."), "moon.zzz", Theme::label2));
    for (std::size_t i = 0; i < shown; ++i) {
        list->addRow(new AppValueRow(model_, *writers[i], writers[i]->doing, Format::rate(writers[i]->diskWriteBps),
                                     i == 0));
        writerRows_.push_back(writers[i]->name);
    }
    writersBody_.replace(list);
}

// Works in two passes: first the texts of each row, then widgets if any text changed. rows and
// volumes_ have the same length and order, and both the signature and the second pass rely on that
// by using one index for the two.
void StorageScreen::refreshDisks()
{
    std::vector<DiskRow> rows;
    for (const VolumeInfo& volume : volumes_) {
        // A volume that can't be ejected keeps an empty warning and button title, and so gets no
        // button below.
        DiskRow row{volume.name, storageScreen::volumeDescription(volume), {}, {}};
        if (volume.isEjectable) {
            std::vector<std::string> names;
            // Looked up with find() because a volume may have no entry. That case and an entry
            // without apps both leave `names` empty, which gives the plain "Eject" title.
            if (auto found = holders_.find(volume.mountPoint); found != holders_.end())
                for (const AppGroup& group : found->second)
                    names.push_back(group.name);
            row.warning = storageScreen::holdersWarning(names);
            row.button = names.empty() ? quorvel::tr("Eject") : storageScreen::quitAndEjectTitle(names);
        }
        rows.push_back(std::move(row));
    }
    std::string signature = "disks";
    // The mount point is part of the signature although it isn't shown: each button acts on it, so
    // two disks with the same name and texts must not pass for one another.
    for (std::size_t i = 0; i < rows.size(); ++i)
        signature += "|" + volumes_[i].mountPoint + ":" + rows[i].name + ":" + rows[i].description + ":" +
                     rows[i].warning + ":" + rows[i].button;
    // Stored before the early return, so diskRows_ is current even when no widget is rebuilt.
    diskRows_ = rows;
    if (signature == shownDisks_)
        return;
    shownDisks_ = signature;

    auto* list = new GroupList;
    if (volumes_.empty())
        list->addRow(quietRow(quorvel::tr("Reading your disks\u2026"), nullptr, Theme::label3));
    for (std::size_t i = 0; i < volumes_.size(); ++i) {
        const VolumeInfo& volume = volumes_[i];
        const DiskRow& texts = rows[i];
        auto* row = new GroupRow(i == 0, diskRowInset);
        auto* body = new QWidget;
        QVBoxLayout* lines = columnIn(body, 8);
        lines->setContentsMargins(0, 4, 0, 4);
        auto* main = new QHBoxLayout;
        main->setSpacing(12);
        main->addWidget(new AppIcon(volume.mountPoint, false, 26), 0, Qt::AlignVCenter);
        auto* names = new QVBoxLayout;
        names->setSpacing(1);
        auto* name = new TextLabel(q(texts.name), Fonts::body13, Theme::label);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* description = new TextLabel(q(texts.description), Fonts::caption12, Theme::label3);
        description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        names->addWidget(name);
        names->addWidget(description);
        main->addLayout(names, 1);
        main->addSpacing(8);
        // A copy for the click handler to own, since the next load replaces volumes_ while the
        // button may still be on screen.
        const std::string mountPoint = volume.mountPoint;
        // Captures by reference because it is called only within this pass of the loop; the click
        // handler it connects keeps its own mount point.
        auto makeButton = [&](const std::string& title) {
            auto* button = new CapsuleButton(q(title), {CapsuleButtonStyle::Kind::secondary,
                                                        CapsuleButtonStyle::Size::small});
            connect(button, &QAbstractButton::clicked, this, [this, mountPoint] { pressEject(mountPoint); });
            return button;
        };
        // With nothing to warn about, the button sits at the end of the name's line. Otherwise it
        // goes on a line of its own under the warning, where the longer title that names the apps
        // has room.
        if (volume.isEjectable && texts.warning.empty())
            main->addWidget(makeButton(texts.button), 0, Qt::AlignVCenter);
        lines->addLayout(main);
        if (!texts.warning.empty()) {
            auto* warning = new QHBoxLayout;
            warning->addSpacing(holderIndent);
            warning->addWidget(new StatusWord(q(texts.warning), Tone::warn, 12));
            warning->addStretch(1);
            lines->addLayout(warning);
            auto* action = new QHBoxLayout;
            action->addSpacing(holderIndent);
            action->addWidget(makeButton(texts.button));
            action->addStretch(1);
            lines->addLayout(action);
        }
        row->content()->addWidget(body, 1);
        row->setAccessibleName(q(texts.name + ", " + texts.description + (texts.warning.empty() ? "" : ", " + texts.warning)));
        list->addRow(row);
    }
    disksBody_.replace(list);
}

// Finds the disk again by its mount point, because the list may have been reloaded since the
// button was drawn. A disk that has gone, or can no longer be ejected, makes the press do nothing.
void StorageScreen::pressEject(const std::string& mountPoint)
{
    auto volume = std::find_if(volumes_.begin(), volumes_.end(),
                               [&](const VolumeInfo& entry) { return entry.mountPoint == mountPoint; });
    if (volume == volumes_.end() || !volume->isEjectable)
        return;
    // Takes a copy of the groups found by the last load. An empty list makes EjectFlow go straight
    // to the eject without a question.
    std::vector<AppGroup> quitting;
    if (auto found = holders_.find(mountPoint); found != holders_.end())
        quitting = found->second;
    // The flow can outlast this screen, so it gets a weak reference: once the screen is destroyed
    // lock() fails and no reload is tried.
    std::weak_ptr<StorageScreen*> alive = alive_;
    EjectFlow::start(model_, *volume, std::move(quitting), [alive] {
        if (auto screen = alive.lock())
            (*screen)->reload();
    });
}

void StorageScreen::reload()
{
    load(true);
}

// Collects what it needs from the model first, then passes a job that fetches and a step that
// applies the result. The job captures only these values and never `this`, so it doesn't depend on
// the screen or on members that change while it runs.
void StorageScreen::load(bool again)
{
    const std::string key = std::to_string(model_.historyTick());
    // The apps as they are when the load begins; the apply step matches process ids to these and
    // not to a later snapshot.
    const std::vector<AppGroup> apps = model_.snapshot().apps;
    const std::shared_ptr<HistoryStore> store = model_.historyStore();
    const StorageServices storage = model_.services().storage;
    const Calendar* calendar = model_.services().calendar;
    const double now = model_.services().clock->now();
    // Stays empty without a settings store, and the breakdown is then asked for without sizes.
    storageScreen::SizeCache cache;
    if (SettingsStore* settings = model_.services().settings)
        cache = storageScreen::readCache(settings->object(storageScreen::appsBytesKey),
                                         settings->object(storageScreen::systemBytesKey),
                                         settings->object(storageScreen::appsAtKey));
    auto job = [storage, store, calendar, now, cache] {
        Loaded loaded;
        if (storage.volumes)
            loaded.volumes = storage.volumes();
        // Only ejectable disks are asked about, since the others offer no button that would need
        // the answer. Without a volume service the list is empty and this does nothing.
        if (storage.holders)
            for (const VolumeInfo& volume : loaded.volumes)
                if (volume.isEjectable)
                    loaded.holders[volume.mountPoint] = storage.holders(volume.mountPoint);
        // The two cached sizes are passed together or not at all, so the breakdown never combines
        // one known size with one missing.
        if (storage.breakdown)
            loaded.breakdown = cache.isPresent() ? storage.breakdown(cache.apps, cache.system)
                                                 : storage.breakdown(std::nullopt, std::nullopt);
        // The job holds a shared pointer to the store, which keeps it alive until the query is
        // done. Without a store or a calendar the daily totals stay at their default.
        if (store && calendar)
            loaded.written = store->writtenPerDay(7, now, *calendar);
        return loaded;
    };
    auto apply = [this, apps, cache, now](Loaded loaded) {
        volumes_ = std::move(loaded.volumes);
        breakdown_ = std::move(loaded.breakdown);
        written_ = std::move(loaded.written);
        // Emptied first, so a disk that was ejected since the last load leaves no old holders
        // behind.
        holders_.clear();
        for (const auto& [mountPoint, pids] : loaded.holders)
            holders_[mountPoint] = storageScreen::holderGroups(apps, pids);
        refresh();
        // Comes after the redraw, so the page first shows a breakdown from the cached sizes, or
        // without any, and the slower walk improves it later. `now` is the time the load began.
        if (storageScreen::needsMeasuring(cache, now))
            measure();
    };
    // The tick may not have moved since the last load, so the key alone can't show that a disk has
    // just gone. A reload after an eject therefore restarts the work.
    if (again)
        load_.restart(key, std::move(job), std::move(apply));
    else
        load_.start(key, std::move(job), std::move(apply));
}

// Has two stages: the shared walk gives the sizes of apps and system, then a second job turns them
// into a breakdown. It doesn't call load(), so a finished walk can't lead straight into another
// one.
void StorageScreen::measure()
{
    // Several screens may wait on the same walk, and any of them may close before it ends, so the
    // callback must not keep a plain pointer until it has checked the screen is still there.
    std::weak_ptr<StorageScreen*> alive = alive_;
    InstalledSizeMeasurement::shared().measure(model_.services(), [alive](const StorageReader::Installed& installed) {
        auto screen = alive.lock();
        if (!screen)
            return;
        StorageScreen* self = *screen;
        const StorageServices storage = self->model_.services().storage;
        // Has a loader of its own, apart from load_, so working out the new breakdown doesn't take
        // the place of a load of the disks. From here a plain pointer is enough, as the destructor
        // cancels this loader.
        self->measured_.restart(
            "measured",
            [storage, installed]() -> std::optional<StorageBreakdown> {
                if (!storage.breakdown)
                    return std::nullopt;
                return storage.breakdown(installed.apps, installed.system);
            },
            [self](std::optional<StorageBreakdown> breakdown) {
                // Replaces the earlier breakdown even with an empty one, which is the result when
                // there is no breakdown service. Disks, holders and daily totals stay as the last
                // load left them.
                self->breakdown_ = std::move(breakdown);
                self->refresh();
            });
    });
}

} // namespace quorvel
