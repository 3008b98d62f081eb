/*
 * Builds the alert settings page once and keeps its changing parts in step with the model. The
 * constructor creates the rows, then calls follow, which fills in the delivery choice and the
 * rules title; the same method runs again whenever the model reports changed rules or alert
 * settings. Controls write straight to the model and hold no copy of their own, so the model must
 * outlive this widget.
 */
#include "QuorvelApp/Settings/AlertSettings.hpp"

#include "QuorvelApp/Alerts/AlertDeliveryTitle.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/InlinePopUp.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Settings/SettingRow.hpp"
#include "QuorvelApp/Settings/SettingsPage.hpp"
#include "QuorvelApp/Settings/SettingsText.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QVBoxLayout>

namespace quorvel {

using namespace settingsPage;

namespace {

// Fixes the look fields that are the same for the rows here, leaving the title, the caption and
// whether the row comes first in its group.
SettingRowLook row(std::string title, std::optional<std::string> caption, bool isFirst)
{
    return SettingRowLook{std::move(title), std::move(caption), std::nullopt, Theme::blue, false, false, isFirst};
}

} // namespace

AlertSettings::AlertSettings(SettingsContext context, QWidget* parent) : QWidget(parent), context_(std::move(context))
{
    AppModel& model = *context_.model;
    QVBoxLayout* page = column(this);
    // The namespace is spelled out because inside a QWidget a plain tr would find QObject::tr
    // instead.
    page->addWidget(heading(quorvel::tr("How alerts reach you")));
    auto* how = new GroupList;
    // Starts empty; follow sets the title and the choices before the constructor ends.
    delivery_ = new InlinePopUp(QString(), {});
    how->addRow(new SettingRow(row(quorvel::tr("Show alerts as"), std::nullopt, true), delivery_));
    how->addRow(new SettingRow(row(quorvel::tr("Play a sound"), std::nullopt, false),
                               toggle(model.alertSound(), quorvel::tr("Play a sound"),
                                      [&model](bool on) { model.setAlertSound(on); })));
    how->addRow(new SettingRow(row(quorvel::tr("Pause during Focus"),
                                   quorvel::tr("A quiet notification is left for later instead of a banner."), false),
                               toggle(model.pauseDuringFocus(), quorvel::tr("Pause during Focus"),
                                      [&model](bool on) { model.setPauseDuringFocus(on); })));
    page->addWidget(how);

    page->addWidget(heading(quorvel::tr("Rules")));
    auto* rules = new GroupList;
    rules_ = new SettingRow(row(std::string(), quorvel::tr("Choose what Quorvel tells you about, and when."), true),
                            button(quorvel::tr("Edit Rules"), CapsuleButtonStyle::Kind::secondary,
                                   CapsuleButtonStyle::Size::regular, [this] { editRules(); }));
    rules->addRow(rules_);
    page->addWidget(rules);

    // Must come after both delivery_ and rules_ are created, since follow uses them without a null
    // check.
    follow();
    // Passing this as the context object makes Qt drop the connection when the widget is
    // destroyed, so follow is not called on a dead page.
    connect(&model, &AppModel::rulesChanged, this, [this] { follow(); });
    connect(&model, &AppModel::alertSettingsChanged, this, [this] { follow(); });
}

void AlertSettings::follow()
{
    AppModel& model = *context_.model;
    // The choices are rebuilt on each call. Each action captures its delivery by value, because
    // the loop variable is gone by the time the user picks one.
    std::vector<InlinePopUpItem> items;
    for (AlertDelivery delivery : {AlertDelivery::notch, AlertDelivery::notificationCenter})
        items.push_back({q(AlertDeliveryTitle::title(delivery)), [&model, delivery] { model.setAlertDelivery(delivery); }});
    delivery_->setContent(q(AlertDeliveryTitle::title(model.alertDelivery())), std::move(items));
    // The new title can have a different width, so the layout is told to ask for the size again.
    delivery_->updateGeometry();
    rules_->setTitle(SettingsText::rulesOn(model.rules(), FeatureFlags::shared().isOn(FeatureFlag::skylightHung)));
}

void AlertSettings::editRules()
{
    AppModel& model = *context_.model;
    // The screen is chosen before the window is opened, so the model already points to the alerts
    // when the window comes up.
    model.setScreen(Screen::alerts);
    model.closePopover();
    model.openMainWindow();
}

} // namespace quorvel
