#pragma once
// The three rules on top of the fan curve: two switches the user can change ("Quiet on battery", "Cool while
// Xcode builds") and the helper's own full-speed rule above 95°. A switch changes only its own field of fan
// control's policy; it never switches the fan mode.

#include <QWidget>

namespace quorvel {

class FanControl;
class ToggleSwitch;

class FanRulesList : public QWidget {
public:
    explicit FanRulesList(FanControl& fans, QWidget* parent = nullptr);

    // Shows the stored policy.
    void policyChanged();
    ToggleSwitch* quietOnBattery() const { return quietOnBattery_; }
    ToggleSwitch* coolWhileBuilding() const { return coolWhileBuilding_; }

private:
    FanControl& fans_;
    ToggleSwitch* quietOnBattery_ = nullptr;
    ToggleSwitch* coolWhileBuilding_ = nullptr;
};

} // namespace quorvel
