/*
 * Builds the General page once in the constructor, from the login item, the history store and the
 * settings that the context supplies. Later changes come in through the row controls: a click
 * writes to the system or to the settings first, and the control is then set from what is read
 * back. The login switch therefore shows the system's answer and not the click, and the period
 * menu shows the stored value. The history size is read once, so it stays as it was when the page
 * was made.
 */
#include "QuorvelApp/Settings/GeneralSettings.hpp"

#include "Platform/LoginItem/LoginItem.hpp"
#include "Platform/Settings/SettingKeys.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/InlinePopUp.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Settings/SettingRow.hpp"
#include "QuorvelApp/Settings/SettingsPage.hpp"
#include "QuorvelApp/Settings/SettingsText.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quorvel {

using namespace settingsPage;

namespace {

// Fills the look shared by this page's rows, which have no symbol. isFirst is true for the row
// that opens a group, so each GroupList here passes it once.
SettingRowLook plainRow(std::string title, std::optional<std::string> caption, bool isFirst)
{
    return SettingRowLook{std::move(title), std::move(caption), std::nullopt, Theme::blue, false, false, isFirst};
}

} // namespace

GeneralSettings::GeneralSettings(SettingsContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context))
{
    openAtLogin_ = context_.loginItem && context_.loginItem->status() == LoginItem::Status::enabled;
    // The size stays 0 without a model or an open history, and the row then shows that zero as its
    // size.
    if (context_.model && context_.model->history())
        historySize_ = context_.model->history()->sizeBytes();

    QVBoxLayout* page = column(this);
    page->addWidget(heading(quorvel::tr("General")));
    auto* list = new GroupList;
    loginSwitch_ = toggle(openAtLogin_, quorvel::tr("Open Quorvel at login"), [this](bool on) { setOpenAtLogin(on); });
    list->addRow(new SettingRow(plainRow(quorvel::tr("Open Quorvel at login"), std::nullopt, true), loginSwitch_));
    // Linux has no Dock: its switch would change nothing, so the page leaves it out.
    period_ = makePeriodMenu();
    list->addRow(new SettingRow(
        plainRow(quorvel::tr("Check your Mac every"),
                 quorvel::tr("While a window is open. In the background Quorvel checks every 5 seconds."), false),
        period_));
    auto* size = new TextLabel(q(trf("%@ so far", Format::disk(historySize_))), Fonts::caption12, Theme::label3);
    auto* year = new TextLabel(q(quorvel::tr("1 year")), Fonts::body13, Theme::label2);
    list->addRow(new SettingRow(plainRow(quorvel::tr("Keep history for"), quorvel::tr("Minute by minute for a week, then hour by hour."),
                                         false),
                                pair(size, year, 8)));
    page->addWidget(list);

    page->addWidget(heading(quorvel::tr("Updates")));
    auto* updates = new GroupList;
    auto* check = button(quorvel::tr("Check for Updates\u2026"), CapsuleButtonStyle::Kind::secondary,
                         CapsuleButtonStyle::Size::regular, [this] { context_.checkForUpdates(); });
    // Without an updater the button is disabled, which keeps a click from reaching
    // checkForUpdates; the caption below gives the reason.
    check->setEnabled(context_.hasUpdater);
    updates->addRow(new SettingRow(
        plainRow(trf("Quorvel %@", context_.version),
                 context_.hasUpdater ? quorvel::tr("Quorvel looks for updates on quorvel.app once a day.")
                                     : quorvel::tr("Updates aren't set up in this build yet."),
                 true),
        check));
    page->addWidget(updates);
}

InlinePopUp* GeneralSettings::makePeriodMenu()
{
    std::vector<InlinePopUpItem> items;
    for (double seconds : {2.0, 5.0, 10.0})
        items.push_back({q(SettingsText::seconds(seconds)), [this, seconds] { chooseCheckEvery(seconds); }});
    // The title comes from the stored period, or from the key's fallback when nothing is stored. A
    // stored 3.0 would be shown as the title although the menu offers 2, 5 and 10.
    const std::optional<double> stored = SettingKeys::checkEvery.stored(*context_.settings);
    const QString title = q(SettingsText::seconds(stored.value_or(SettingKeys::checkEvery.fallback)));
    // The constructor's call finds period_ null and gets a new menu. Later calls refill the menu
    // already in the row, so the layout keeps its widget.
    if (period_) {
        period_->setContent(title, std::move(items));
        return period_;
    }
    return new InlinePopUp(title, std::move(items));
}

void GeneralSettings::chooseCheckEvery(double seconds)
{
    // The model follows the stored period and hands it to the sampler at once.
    SettingKeys::checkEvery.write(*context_.settings, seconds);
    // Runs after the write because the menu takes its title from the settings.
    makePeriodMenu();
}

void GeneralSettings::setOpenAtLogin(bool wanted)
{
    if (!context_.loginItem)
        return;
    const bool accepted = wanted ? context_.loginItem->registerApp() : context_.loginItem->unregisterApp();
    if (!accepted && context_.model)
        context_.model->showToast(quorvel::tr("macOS didn't accept that change."));
    // The status is read again even after an accepted request. If registering succeeds but the
    // status is not enabled, the switch goes back to off without a toast.
    openAtLogin_ = context_.loginItem->status() == LoginItem::Status::enabled;
    // Setting the switch from code must not count as a click, or the correction could come back
    // here as a new request.
    const QSignalBlocker quiet(loginSwitch_);
    loginSwitch_->setChecked(openAtLogin_);
}

} // namespace quorvel
