/*
 * Lays out the per-app volume block and keeps it in step with the mixer. Data arrives through
 * refresh(), which stores the sound state and calls refreshRows(); the switch's click handler
 * calls refreshRows() as well, so both paths redraw from the same stored state. Clicks and slider
 * moves go straight to the mixer, and the widgets take their look from what the mixer then
 * reports. rows_ maps app ids to widgets and order_ holds their places on screen; refreshRows() is
 * the one place that changes them, and it leaves both with the same ids.
 */
#include "QuorvelApp/Screens/Sound/AppVolumeList.hpp"

#include "QuorvelApp/Design/AppIcon.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/SectionHeader.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/Sound/MuteButton.hpp"
#include "QuorvelApp/Screens/Sound/VolumeSlider.hpp"
#include "QuorvelCore/Devices/AppVolume/VolumeMixer.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <unistd.h>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

constexpr double appRowInset = 52;
constexpr double switchRowInset = 16;

} // namespace

// One app's row. Made once per app id and changed in place on every refresh.
class AppVolumeList::AppRow : public GroupRow {
public:
    // Builds the widgets with blank texts; refreshRows() calls present() right after making a row,
    // so the blanks and the starting level of 1 are replaced in the same pass.
    AppRow(const appVolumeList::Row& row, VolumeMixer& mixer) : GroupRow(false, appRowInset), id_(row.id)
    {
        icon_ = new AppIcon(row.bundlePath, false, 26);
        content()->addWidget(icon_);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* nameLine = new QHBoxLayout;
        nameLine->setSpacing(6);
        name_ = new TextLabel(q(row.name), Fonts::body13, Theme::label);
        wave_ = new SymbolView("waveform", 11, FontWeight::semibold, Theme::blue, QSizeF(14, 14));
        // The icon gets no spoken name of its own, because the row's accessible name already
        // carries the state word, which is "Playing" whenever the wave shows.
        wave_->setAccessibleName(QString());
        // The wave stands right after the name; a long name gives way.
        nameLine->addWidget(name_);
        nameLine->addWidget(wave_);
        nameLine->addStretch(1);
        texts->addLayout(nameLine);
        state_ = new TextLabel(QString(), Fonts::caption12, Theme::label3);
        texts->addWidget(state_);
        content()->addLayout(texts, 1);
        content()->addSpacing(12);

        // Slider, value and mute button share one widget, so present() can hide all three with one
        // call, and the texts then get the freed width.
        controls_ = new QWidget;
        auto* line = new QHBoxLayout(controls_);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        slider_ = new VolumeSlider(1, Theme::blue, q(trf("%@ volume", row.name)));
        slider_->setFixedWidth(170);
        // The callbacks outlive the constructor while row is only a reference to the caller's
        // data, so they take a copy of the id. The mixer is held by reference and must outlive the
        // row.
        const std::string id = row.id;
        slider_->setOnChange([&mixer, id](double level) { mixer.setLevel(level, id); });
        line->addWidget(slider_, 0, Qt::AlignVCenter);
        FontStyle digits = Fonts::body13;
        // Digits of equal width, right-aligned in a fixed 50 pixels, keep the value and the slider
        // beside it from shifting while the number changes.
        digits.tabularDigits = true;
        value_ = new TextLabel(QString(), digits, Theme::label);
        value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value_->setFixedWidth(50);
        line->addWidget(value_);
        mute_ = new MuteButton;
        connect(mute_, &QAbstractButton::clicked, mute_, [&mixer, id] { mixer.toggleMute(id); });
        line->addWidget(mute_, 0, Qt::AlignVCenter);
        content()->addWidget(controls_);
    }

    // Puts the current name, setting and state into the existing widgets. The controls are updated
    // even when sliders is false, so they are already right when they are shown later. A muted row
    // keeps its level on the slider, in grey, while the value text reads "Muted".
    void present(const appVolumeList::Row& row, const AppVolumeSetting& setting, bool sliders)
    {
        name_->setText(q(row.name));
        wave_->setVisible(appVolumeList::showsWave(row, setting));
        const std::string word = appVolumeList::stateWord(row, setting);
        state_->setText(q(word));
        controls_->setVisible(sliders);
        slider_->setValue(setting.level);
        slider_->setTint(setting.muted ? Theme::chartGrey : Theme::blue);
        value_->setText(q(appVolumeList::valueText(setting)));
        value_->setColor(setting.muted ? Theme::label3 : Theme::label);
        mute_->setMuted(setting.muted, q(trf(setting.muted ? "Unmute %@" : "Mute %@", row.name)));
        setAccessibleName(q(row.name + ", " + word));
    }

    VolumeSlider* slider() const { return slider_; }

private:
    std::string id_;
    AppIcon* icon_;
    TextLabel* name_;
    SymbolView* wave_;
    TextLabel* state_;
    QWidget* controls_;
    VolumeSlider* slider_;
    TextLabel* value_;
    MuteButton* mute_;
};

AppVolumeList::AppVolumeList(AppModel& model, VolumeMixer& mixer, QWidget* parent)
    : QWidget(parent), model_(model), mixer_(mixer)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    header_ = new SectionHeader(q(quorvel::tr("Apps")), QString());
    column->addWidget(header_);

    auto* list = new GroupList;
    auto* switchRow = new GroupRow(true, switchRowInset);
    switchRow->content()->addWidget(new SymbolTile("slider.horizontal.3"), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new TextLabel(q(quorvel::tr("Per-app volume")), Fonts::body13, Theme::label));
    switchDetail_ = wrappedText(QString(), Fonts::caption12, Theme::label3);
    texts->addWidget(switchDetail_);
    switchRow->content()->addLayout(texts, 1);
    switchRow->content()->addSpacing(8);
    toggle_ = new ToggleSwitch(Theme::blue, q(quorvel::tr("Per-app volume")));
    // A checkable button has already flipped itself when clicked arrives, so on is the state the
    // person asked for, not yet the mixer's.
    toggle_->setCheckable(true);
    connect(toggle_, &QAbstractButton::clicked, this, [this](bool on) {
        if (on)
            mixer_.turnOn();
        else
            mixer_.turnOff();
        // The switch shows the mixer's answer, which may be "still off".
        refreshRows();
    });
    switchRow->content()->addWidget(toggle_, 0, Qt::AlignVCenter);
    list->addRow(switchRow);

    emptyRow_ = new GroupRow(false, switchRowInset);
    emptyRow_->content()->addWidget(
        new SymbolView("speaker.wave.2", 14, FontWeight::regular, Theme::label3, QSizeF(26, 26)));
    emptyText_ = new TextLabel(QString(), Fonts::body13, Theme::label2);
    emptyRow_->content()->addWidget(emptyText_, 1);
    list->addRow(emptyRow_);

    // The app rows get a host widget and layout of their own, so refreshRows() can count places
    // from 0 without allowing for the switch row and the empty row above them.
    auto* rowsHost = new QWidget;
    rowsSlot_ = new QVBoxLayout(rowsHost);
    rowsSlot_->setContentsMargins(0, 0, 0, 0);
    rowsSlot_->setSpacing(0);
    list->addRow(rowsHost);
    column->addWidget(list);

    problemRow_ = new QWidget;
    auto* problem = new QHBoxLayout(problemRow_);
    problem->setContentsMargins(0, 0, 0, 0);
    problem->setSpacing(10);
    problemText_ = wrappedText(QString(), Fonts::caption12, Theme::orangeText);
    problem->addWidget(problemText_, 1, Qt::AlignTop);
    settingsButton_ =
        new CapsuleButton(q(quorvel::tr("Open System Settings")),
                          {CapsuleButtonStyle::Kind::secondary, CapsuleButtonStyle::Size::regular});
    // Linux has no privacy page for sound: the permission is never refused here, so the button never shows.
    problem->addWidget(settingsButton_, 0, Qt::AlignTop);
    column->addWidget(problemRow_);
    // Must come last, since it touches every widget made above. loaded_ is still false here, so
    // the empty text reads "Looking…" until the first refresh() says otherwise.
    refreshRows();
}

VolumeSlider* AppVolumeList::slider(const std::string& id) const
{
    auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second->slider();
}

QWidget* AppVolumeList::row(const std::string& id) const
{
    auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second;
}

// Asks isHidden() rather than isVisible(), because isVisible() is also false while a parent or the
// window is not shown.
bool AppVolumeList::showsEmptyRow() const
{
    return !emptyRow_->isHidden();
}

bool AppVolumeList::showsProblem() const
{
    return !problemRow_->isHidden();
}

// Keeps copies of both arguments, so a click on the switch can redraw later without the screen
// passing them in again.
void AppVolumeList::refresh(const SoundState& sound, bool loaded)
{
    sound_ = sound;
    loaded_ = loaded;
    refreshRows();
}

AppVolumeList::AppRow* AppVolumeList::makeRow(const appVolumeList::Row& row)
{
    return new AppRow(row, mixer_);
}

void AppVolumeList::refreshRows()
{
    const bool sliders = appVolumeList::showsSliders(mixer_.isOn(), mixer_.permission());
    header_->setCaption(q(appVolumeList::caption(sliders)));
    switchDetail_->setText(q(appVolumeList::switchDetail(mixer_.isOn())));
    // setChecked() does not emit clicked, so correcting the switch here cannot run the click
    // handler again.
    toggle_->setChecked(mixer_.isOn());

    std::vector<appVolumeList::Row> rows =
        appVolumeList::rows(model_.snapshot().apps, sound_, mixer_.settings(), ::getpid());
    // The cut comes after the sort, so it takes the tail: of 14 rows the last 4 go, and playing
    // apps and those with a setting are the last to lose their place.
    if (rows.size() > appVolumeList::listedApps)
        rows.resize(appVolumeList::listedApps);
    emptyRow_->setVisible(rows.empty());
    emptyText_->setText(q(appVolumeList::emptyText(loaded_)));

    // Rows are kept by app id and changed in place. While a slider is held the rows keep their places (the
    // held app would otherwise jump up once it has a setting) and a held row stays even if its app went
    // quiet; the new order is taken up after the release.
    const bool held = std::any_of(rows_.begin(), rows_.end(),
                                  [](const auto& entry) { return entry.second->slider()->isHeld(); });
    std::map<std::string, AppRow*> kept;
    for (const appVolumeList::Row& row : rows) {
        // Rows still wanted move from rows_ to kept, so what is left in rows_ after this loop are
        // the widgets whose app is no longer listed.
        auto found = rows_.find(row.id);
        AppRow* widget = found != rows_.end() ? found->second : makeRow(row);
        if (found != rows_.end())
            rows_.erase(found);
        widget->present(row, mixer_.setting(row.id), sliders);
        kept[row.id] = widget;
    }
    for (auto& [id, widget] : rows_) {
        if (widget->slider()->isHeld()) {
            // A held row that is no longer listed skips present() and keeps its last texts. It can
            // stand as an extra row beyond the limit until a refresh finds it released.
            kept[id] = widget;
        } else {
            rowsSlot_->removeWidget(widget);
            // Taking a widget out of a layout neither hides nor deletes it, so without hide() it
            // would stay drawn at its old place. deleteLater() waits for the event loop, so a row
            // is not destroyed inside one of its own signals.
            widget->hide();
            widget->deleteLater();
        }
    }
    // While held, the old order comes first and new ids go to the end. With order_ A, B, C, B held
    // and new rows B, A, D, the result is A, B, D; the first refresh after the release gives B, A,
    // D.
    std::vector<std::string> order;
    if (held)
        for (const std::string& id : order_)
            if (kept.count(id))
                order.push_back(id);
    for (const appVolumeList::Row& row : rows)
        if (std::find(order.begin(), order.end(), row.id) == order.end())
            order.push_back(row.id);
    // A new row changes the order too, so this branch is also where fresh widgets enter the layout
    // and get their parent. Filling from place 0 upwards means places 0 to i are final after each
    // step. Every id in order has an entry in kept, so the lookup never adds a null one.
    if (order != order_) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            AppRow* widget = kept[order[i]];
            rowsSlot_->removeWidget(widget);
            rowsSlot_->insertWidget(static_cast<int>(i), widget);
            widget->setVisible(true);
        }
    }
    rows_ = std::move(kept);
    order_ = std::move(order);

    const std::optional<std::string>& problem = mixer_.problem();
    problemRow_->setVisible(problem.has_value());
    problemText_->setText(q(problem.value_or("")));
    settingsButton_->setVisible(appVolumeList::showsSettingsButton(problem, mixer_.permission()));
}

} // namespace quorvel
