#pragma once
// An on/off switch: a capsule track, tinted when on, with a white knob that sits at the right when on.

#include "QuorvelApp/Design/DynamicColor.hpp"

#include <QAbstractButton>

namespace quorvel {

class ToggleSwitch : public QAbstractButton {
public:
    static constexpr int trackWidth = 38;
    static constexpr int trackHeight = 22;

    ToggleSwitch(DynamicColor tint, const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor tint_;
};

} // namespace quorvel
