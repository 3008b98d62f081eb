/*
 * Builds the Sound screen and keeps it current with a repeating read of the sound state.
 * readSound() runs the read through load_; its result is stored in sound_, handed to the mixer and
 * drawn by refresh(), after which the timer starts the next round if the screen is showing. Model
 * and mixer changes also lead to refresh(), which redraws from the stored sound_ without a new
 * read. Two forms are built up front, one with the mixer and one with plain lists, and refresh()
 * shows one of them by the feature flag.
 */
#include "QuorvelApp/Screens/Sound/SoundScreen.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/StatusWord.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/PartScreens/AppValueRow.hpp"
#include "QuorvelApp/Screens/PartScreens/ExplainerRow.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Screens/Sound/AppVolumeList.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelCore/Devices/AppVolume/VolumeMixer.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The device name in the cards: 20-point semibold, one line.
TextLabel* deviceName()
{
    // Starts empty; refreshCards() fills in the name.
    auto* label = new TextLabel(QString(), FontStyle{20, FontWeight::semibold}, Theme::label);
    label->setTracking(-0.3);
    // As wide as the card, whatever else it holds; a long name is cut at the end.
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // An explicit minimum replaces the one the label would ask for from its text, so a long device
    // name cannot force the card wider.
    label->setMinimumWidth(40);
    return label;
}

Card* deviceCard()
{
    auto* card = new Card(QMargins(20, 18, 20, 18));
    card->content()->setSpacing(10);
    return card;
}

// Asked on each refresh() and not stored, so a changed flag swaps the two forms at the next
// redraw.
bool mixerShown()
{
    // The sound server names each stream's process, so only the switch decides.
    return FeatureFlags::shared().isOn(FeatureFlag::volumeMixer);
}

} // namespace

// frame_ has to exist before refreshes_, which takes its column. The three section bodies start on
// null and get their real slot from buildList() below, so refresh() may run only after both forms
// are built.
SoundScreen::SoundScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), mixer_(model.volume()), frame_(this, q(quorvel::tr("Sound"))),
      load_(model.services().background, loadExecutor(model)), refreshes_(frame_.column()),
      mixerMicBody_(nullptr), playingBody_(nullptr), micBody_(nullptr)
{
    QVBoxLayout* column = frame_.column();
    column->setSpacing(22);
    header_ = new PartHeader({});
    column->addWidget(header_);
    column->addWidget(buildCards());

    // The form with the volume list has its own microphone list, because a widget can have only
    // one parent; mixerMicBody_ and micBody_ are the two slots for the same kind of content.
    mixerForm_ = new QWidget;
    auto* mixerColumn = new QVBoxLayout(mixerForm_);
    mixerColumn->setContentsMargins(0, 0, 0, 0);
    mixerColumn->setSpacing(22);
    volumeList_ = new AppVolumeList(model_, mixer_);
    mixerColumn->addWidget(volumeList_);
    mixerColumn->addWidget(buildList(quorvel::tr("Using the microphone now"), mixerMicBody_));
    mixerColumn->addWidget(wrappedText(q(quorvel::tr("Per-app volume needs the Audio Recording permission. "
                                                     "Quorvel never records or saves any sound.")),
                                       Fonts::caption12, Theme::label3));
    column->addWidget(mixerForm_);

    plainForm_ = new QWidget;
    auto* plainColumn = new QVBoxLayout(plainForm_);
    plainColumn->setContentsMargins(0, 0, 0, 0);
    plainColumn->setSpacing(22);
    auto* lists = new QHBoxLayout;
    lists->setSpacing(20);
    lists->addWidget(buildList(quorvel::tr("Playing sound now"), playingBody_), 1, Qt::AlignTop);
    lists->addWidget(buildList(quorvel::tr("Using the microphone now"), micBody_), 1, Qt::AlignTop);
    plainColumn->addLayout(lists);
    auto* explainer = new GroupList;
    explainer->addRow(new ExplainerRow(
        "slider.horizontal.3", Theme::blue,
        quorvel::tr(
            "A volume slider for each app arrives in a later update. It needs the Audio Recording "
            "permission, "
            "and Quorvel will ask only when you turn it on. Quorvel never records or saves any sound."),
        true));
    plainColumn->addWidget(explainer);
    column->addWidget(plainForm_);
    column->addStretch(1);

    // Single shot, because each finished read starts the timer anew. Reads therefore cannot pile
    // up, however slow one is.
    next_.setSingleShot(true);
    connect(&next_, &QTimer::timeout, this, [this] { readSound(); });
    for (auto signal : {&AppModel::snapshotChanged, &AppModel::hasDataChanged})
        connect(&model_, signal, this, [this] { refreshes_.scheduleRefresh(this, [this] { refresh(); }); });
    // The mixer has one observer, the newest Sound screen. A screen that goes is deleted later, possibly
    // after the next one is made, so it leaves the observer in place; the guard makes a stale one harmless.
    QPointer<SoundScreen> alive(this);
    mixer_.setOnChange([alive] {
        if (alive)
            alive->refreshes_.scheduleRefresh(alive, [screen = alive.data()] { screen->refresh(); });
    });
    // The first draw uses the default sound state with loaded_ false, so the screen has its
    // waiting texts in place before the first read comes back.
    refresh();
    readSound();
}

// Makes both device cards with blank texts and keeps pointers to the parts that change, which
// refreshCards() fills. The stretch at the end of each card keeps its content at the top.
QWidget* SoundScreen::buildCards()
{
    auto* cards = new QWidget;
    auto* row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);

    Card* output = deviceCard();
    output->content()->addWidget(
        new TextLabel(q(quorvel::tr("Plays through")), Fonts::caption12, Theme::label3));
    outputName_ = deviceName();
    output->content()->addWidget(outputName_);
    outputMeter_ = new Meter(0, 5, Theme::blue);
    output->content()->addWidget(outputMeter_);
    outputCaption_ = new TextLabel(QString(), Fonts::caption12, Theme::label3);
    output->content()->addWidget(outputCaption_);
    output->content()->addStretch(1);
    row->addWidget(output, 1, Qt::AlignTop);

    Card* input = deviceCard();
    input->content()->addWidget(new TextLabel(q(quorvel::tr("Microphone")), Fonts::caption12, Theme::label3));
    inputName_ = deviceName();
    input->content()->addWidget(inputName_);
    inputWord_ = new StatusWord(QString(), Tone::mute, 12);
    input->content()->addWidget(inputWord_, 0, Qt::AlignLeft);
    input->content()->addStretch(1);
    row->addWidget(input, 1, Qt::AlignTop);
    return cards;
}

// Makes the fixed part, title and empty slot, and points body at the slot. The caller's member is
// changed through the reference, so refreshList() can later swap the rows without touching the
// title.
QWidget* SoundScreen::buildList(const std::string& title, SectionBody& body)
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionHeader(q(title), std::nullopt));
    auto* slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(slot);
    body = SectionBody(slot);
    return section;
}

void SoundScreen::refresh()
{
    const Snapshot& snapshot = model_.snapshot();
    const bool withMixer = mixerShown();
    // Worked out once, because both the microphone card and the microphone list below use it.
    const std::vector<soundScreen::User> micUsers = soundScreen::users(snapshot, sound_.listening);
    frame_.pane()->setSubtitle(q(soundScreen::subtitle(sound_)));
    header_->setContent(soundScreen::header(snapshot, {sound_, loaded_, withMixer, mixer_.isOn()}));
    refreshCards(micUsers);

    // Both forms stay alive and only their visibility changes; just the one in view gets its lists
    // refreshed.
    mixerForm_->setVisible(withMixer);
    plainForm_->setVisible(!withMixer);
    const std::string quiet = quorvel::tr("Nothing is listening.");
    if (withMixer) {
        volumeList_->refresh(sound_, loaded_);
        refreshList(mixerMicBody_, shownMixerMic_, micNames_, micUsers, quiet, "mic");
        playingNames_.clear();
    } else {
        refreshList(playingBody_, shownPlaying_, playingNames_, soundScreen::users(snapshot, sound_.playing),
                    quorvel::tr("Nothing right now."), "speaker.wave.2");
        refreshList(micBody_, shownMic_, micNames_, micUsers, quiet, "mic");
    }
}

void SoundScreen::refreshCards(const std::vector<soundScreen::User>& micUsers)
{
    const soundScreen::OutputCard output = soundScreen::outputCard(sound_);
    outputName_->setText(q(output.name));
    // Without a meter value the bar is hidden, and the 0 set on it is not seen.
    outputMeter_->setVisible(output.meter.has_value());
    outputMeter_->setValue(output.meter.value_or(0));
    outputCaption_->setText(q(output.caption));
    // Names the widget around the label with title, device and caption together, so a screen
    // reader can give the whole card as one phrase.
    outputName_->parentWidget()->setAccessibleName(
        q(quorvel::tr("Plays through") + ", " + output.name + ", " + output.caption));

    const soundScreen::InputCard input = soundScreen::inputCard(sound_, micUsers);
    inputName_->setText(q(input.name));
    inputWord_->setText(q(input.word));
    inputWord_->setTone(input.tone);
    inputName_->parentWidget()->setAccessibleName(
        q(quorvel::tr("Microphone") + ", " + input.name + ", " + input.word));
}

// Rebuilds a list only when its content differs from what was last built. The texts are joined
// into a signature and compared with shown, which belongs to the same slot as body; passing
// another slot's string would skip a needed rebuild. names is refilled along with the rows.
void SoundScreen::refreshList(SectionBody& body, std::string& shown, std::vector<std::string>& names,
                              const std::vector<soundScreen::User>& users, const std::string& empty,
                              const char* symbol)
{
    const std::size_t count = std::min(users.size(), soundScreen::listedUsers);
    const std::string emptyText = soundScreen::emptyText(empty, loaded_);
    // An empty list includes its text in the signature, so the change from the waiting text to the
    // final one after the first read still causes a rebuild. One user with id a, name Player and
    // detail x gives "users|a:Player:x".
    std::string signature = count == 0 ? "empty|" + emptyText : "users";
    for (std::size_t i = 0; i < count; ++i)
        signature += "|" + users[i].id + ":" + users[i].name + ":" + users[i].detail;
    if (signature == shown)
        return;
    shown = signature;
    names.clear();
    auto* list = new GroupList;
    if (count == 0) {
        auto* row = new GroupRow(true, AppValueRow::separatorInset);
        row->content()->addWidget(
            new SymbolView(symbol, 14, FontWeight::regular, Theme::label3, QSizeF(26, 26)));
        row->content()->addWidget(new TextLabel(q(emptyText), Fonts::body13, Theme::label2), 1);
        row->setAccessibleName(q(emptyText));
        list->addRow(row);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const soundScreen::User& user = users[i];
        auto* row = new GroupRow(i == 0, AppValueRow::separatorInset);
        row->content()->addWidget(new AppIcon(user.bundlePath, user.isSystem, AppValueRow::iconSize));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* name = new TextLabel(q(user.name), Fonts::body13, Theme::label);
        // Ignored makes the layout disregard the text's own width, so a long name or detail cannot
        // push the list wider than its share of the row.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* detail = new TextLabel(q(user.detail), Fonts::caption12, Theme::label3);
        detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(name);
        texts->addWidget(detail);
        row->content()->addLayout(texts, 1);
        row->setAccessibleName(q(user.name + ", " + user.detail));
        list->addRow(row);
        names.push_back(user.name);
    }
    // The new list is handed over only once it is complete.
    body.replace(list);
}

// Starts one read unless one is already running. reading_ is cleared only in the completion
// handler, so a call from the timer, from showEvent() or from the constructor cannot start a
// second one beside it.
void SoundScreen::readSound()
{
    if (reading_)
        return;
    reading_ = true;
    // The function is copied out of the model first, so the job does not reach into the model
    // while it runs. An empty function yields a default SoundState.
    const std::function<SoundState()> read = model_.services().readSound;
    load_.restart(
        "sound", [read] { return read ? read() : SoundState(); },
        [this](SoundState sound) {
            reading_ = false;
            sound_ = std::move(sound);
            loaded_ = true;
            // The mixer gets the new state before the redraw, because refresh() shows its switch,
            // settings and problem. sound_ has to be assigned by then, as it is what is passed on.
            mixer_.apply(sound_, model_.snapshot().apps);
            refresh();
            // The next round only while the screen is in the window; showing it again starts one.
            if (looping_)
                next_.start(refreshMilliseconds);
        });
}

// If the constructor's read, or one begun before the screen was hidden, is still running, no new
// one starts; setting looping_ is enough, because that read's handler then starts the timer.
void SoundScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    looping_ = true;
    if (!reading_ && !next_.isActive())
        readSound();
}

// Stops the wait but not a read in progress. Its result is still stored and drawn, and with
// looping_ false no further round follows.
void SoundScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    looping_ = false;
    next_.stop();
}

} // namespace quorvel
