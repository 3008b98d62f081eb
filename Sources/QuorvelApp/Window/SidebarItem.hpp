#pragma once
// One row of the sidebar: the screen's symbol and title, and an accessory at the right (a live value, a
// count in a blue capsule or a status dot). Selected rows sit on a light highlight. Drawn in the sidebar's
// fixed dark palette.

#include "QuorvelApp/Design/Screen.hpp"
#include "QuorvelApp/Model/AppModelTypes.hpp"

#include <QAbstractButton>

namespace quorvel {

class SidebarItem : public QAbstractButton {
public:
    static constexpr int rowHeight = 30;

    SidebarItem(Screen screen, QWidget* parent = nullptr);

    void setState(bool isOn, const SidebarAccessory& accessory);
    Screen screen() const { return screen_; }
    bool isOn() const { return isOn_; }
    const SidebarAccessory& accessory() const { return accessory_; }

    // The row's spoken name: the title, then ", " and the accessory's words.
    static std::string accessibilityLabel(Screen screen, const SidebarAccessory& accessory);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Screen screen_;
    bool isOn_ = false;
    SidebarAccessory accessory_;
};

} // namespace quorvel
