/*
 * Lists the fan rules: two switches that edit fan control's policy and one fixed entry. A user's
 * toggle writes its single field through FanControl::update(), and policyChanged() carries the
 * stored values back to the switches. Signals are blocked on that way back, so showing the policy
 * never writes it.
 */
#include "QuorvelApp/Screens/Heat/FanRulesList.hpp"

#include "QuorvelApp/Design/Surfaces.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/ToggleSwitch.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/Helper/FanControl.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

GroupRow* ruleRow(bool isFirst, const std::string& title, const std::string& caption, QWidget* control)
{
    auto* row = new GroupRow(isFirst, 16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new TextLabel(q(title), Fonts::body13, Theme::label));
    texts->addWidget(wrappedText(q(caption), Fonts::caption12, Theme::label3));
    // The texts take all spare width, while the control keeps its own size and stays at the row's
    // end.
    row->content()->addLayout(texts, 1);
    row->content()->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

FanRulesList::FanRulesList(FanControl& fans, QWidget* parent) : QWidget(parent), fans_(fans)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* list = new GroupList;
    column->addWidget(list);

    const std::string quietTitle = quorvel::tr("Quiet on battery");
    quietOnBattery_ = new ToggleSwitch(Theme::blue, q(quietTitle));
    list->addRow(ruleRow(true, quietTitle, quorvel::tr("On battery, macOS keeps the fans as slow as it safely can."),
                         quietOnBattery_));
    // toggled also fires when code changes the switch, not just on a click, which is why
    // policyChanged() has to block it. Each handler changes one field and leaves the rest of the
    // policy alone.
    connect(quietOnBattery_, &QAbstractButton::toggled, this, [this](bool on) {
        fans_.update([on](FanPolicy& policy) { policy.quietOnBattery = on; });
    });

    const std::string buildTitle = quorvel::tr("Cool while Xcode builds");
    coolWhileBuilding_ = new ToggleSwitch(Theme::blue, q(buildTitle));
    list->addRow(ruleRow(false, buildTitle, quorvel::tr("The fans speed up when a build starts, before the chip heats up."),
                         coolWhileBuilding_));
    connect(coolWhileBuilding_, &QAbstractButton::toggled, this, [this](bool on) {
        fans_.update([on](FanPolicy& policy) { policy.coolWhileXcodeBuilds = on; });
    });

    // This row has a plain label in place of a switch and no member pointing to it, because there
    // is no setting behind it to change or refresh.
    list->addRow(ruleRow(false, quorvel::tr("Full speed above 95\u00B0"),
                         quorvel::tr("The helper does this itself whenever Quorvel sets the speed."),
                         new TextLabel(q(quorvel::tr("Always on")), Fonts::body13, Theme::label3)));
    // Runs last, since it needs both switches to exist; it gives them their first state from the
    // stored policy.
    policyChanged();
}

void FanRulesList::policyChanged()
{
    // The blockers last until the end of the method. Without them, a stored value of on shown by a
    // switch that is off would emit toggled and call update() again with the value just read.
    const QSignalBlocker quiet(quietOnBattery_);
    const QSignalBlocker build(coolWhileBuilding_);
    quietOnBattery_->setChecked(fans_.policy().quietOnBattery);
    coolWhileBuilding_->setChecked(fans_.policy().coolWhileXcodeBuilds);
}

} // namespace quorvel
