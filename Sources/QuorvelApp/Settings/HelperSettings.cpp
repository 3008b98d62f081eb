/*
 * Shows the privileged helper's state and turns button presses into calls on the helper client.
 * The constructor lays out the fixed parts and an empty holder, and follow() fills the holder with
 * a group of rows for the current state. A timer calls follow() twice a second, and it rebuilds
 * when the state or the working flag differs from what was last shown. Presses don't change the
 * page themselves: they act on the client, and follow() then shows the result. Without a client
 * the page shows a default state and starts no timer.
 */
#include "QuorvelApp/Settings/HelperSettings.hpp"

#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Settings/SettingRow.hpp"
#include "QuorvelApp/Settings/SettingsPage.hpp"
#include "QuorvelApp/Settings/SettingsText.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

using namespace settingsPage;

HelperSettings::HelperSettings(SettingsContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context))
{
    QVBoxLayout* page = column(this);
    page->addWidget(heading(quorvel::tr("Full System Metrics helper")));
    auto* intro = wrappedText(q(quorvel::tr("On its own, Quorvel reads exact numbers for your own apps and estimates for "
                                   "macOS's own processes, about 1 in 3. The helper reads those exactly too. It only "
                                   "reads: it never changes your files and never quits anything.")),
                              Fonts::body13, Theme::label2);
    intro->setLineSpacing(3);
    page->addWidget(intro);
    // The holder keeps the group's place between the introduction and the closing text, so
    // follow() can swap the group without touching the page's layout.
    rows_ = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows_);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    page->addWidget(rows_);
    closing_ = wrappedText(QString(), Fonts::caption12, Theme::label3);
    page->addWidget(closing_);
    // Must come after rows_ and closing_ are made, since follow() fills both. The page is drawn
    // first from what the client already holds; what refresh() changes is picked up by a later
    // tick.
    follow();
    if (context_.helper) {
        context_.helper->refresh();
        // The client tells one observer (the onboarding's bridge); the page looks at it twice a second.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { follow(); });
        timer->start(500);
    }
}

void HelperSettings::follow()
{
    const HelperClient::State state = context_.helper ? context_.helper->state() : HelperClient::State{};
    const bool working = context_.helper && context_.helper->isWorking();
    // Most ticks find nothing new and stop here, which keeps the buttons from being replaced twice
    // a second under the pointer. built_ is needed for the first call: shown_ starts as a default
    // state, and an equal client state would otherwise leave the page empty.
    if (built_ && state == shown_ && working == shownWorking_)
        return;
    built_ = true;
    shown_ = state;
    shownWorking_ = working;
    const SettingsText::HelperStatus status = SettingsText::helperStatus(state);
    if (group_) {
        rows_->layout()->removeWidget(group_);
        // The old group may hold the button whose click led here through pressStatusButton(), so
        // it is deleted once control is back in the event loop.
        group_->deleteLater();
    }
    group_ = new GroupList;
    auto* statusButton = button(status.button,
                                status.primary ? CapsuleButtonStyle::Kind::primary : CapsuleButtonStyle::Kind::secondary,
                                CapsuleButtonStyle::Size::regular, [this] { pressStatusButton(); });
    group_->addRow(new SettingRow(SettingRowLook{status.title, status.caption, "checkmark.shield.fill", Theme::blue,
                                                 true, false, true},
                                  statusButton));
    if (status.showsRepairRow) {
        // The handlers below hold the client pointer itself, so the client must outlive these
        // buttons. They don't call follow(); the change shows at the next tick, within about half
        // a second.
        HelperClient* helper = context_.helper;
        QWidget* trailing = button(quorvel::tr("Repair"), CapsuleButtonStyle::Kind::secondary,
                                   CapsuleButtonStyle::Size::regular, [helper] {
                                       if (helper)
                                           helper->repair();
                                   });
        if (status.repairRowHasRemove)
            trailing = pair(trailing, button(quorvel::tr("Remove"), CapsuleButtonStyle::Kind::secondary,
                                             CapsuleButtonStyle::Size::regular, [helper] {
                                                 if (helper)
                                                     helper->remove();
                                             }),
                            8);
        group_->addRow(new SettingRow(SettingRowLook{quorvel::tr("Something not right?"),
                                                     quorvel::tr("Repair removes the helper and installs it again."),
                                                     std::nullopt, Theme::blue, false, false, false},
                                      trailing));
    }
    // While the client works the whole group is disabled, so a second press can't start another
    // action. The change of the working flag causes the rebuild that enables it again.
    group_->setEnabled(!working);
    rows_->layout()->addWidget(group_);
    closing_->setText(q(status.closing));
}

void HelperSettings::pressStatusButton()
{
    HelperClient* helper = context_.helper;
    if (!helper)
        return;
    // The state is asked for again at the press and not taken from shown_, which can be up to one
    // tick old. The action therefore fits the client's state now, even if the label was drawn for
    // an earlier one.
    switch (helper->state().kind) {
    case HelperClient::State::Kind::running:
        helper->remove();
        break;
    case HelperClient::State::Kind::notInstalled:
        helper->install();
        break;
    case HelperClient::State::Kind::needsApproval:
        helper->openApprovalSettings();
        break;
    case HelperClient::State::Kind::broken:
    case HelperClient::State::Kind::outdated:
        helper->repair();
        break;
    }
    // Shows the new state or the disabled rows at once instead of waiting for the next tick.
    follow();
}

} // namespace quorvel
