#pragma once
// A horizontal volume slider over 0…1: a capsule track, the part up to the knob in the tint, a white knob.
// A press moves the knob to the pointer and a drag follows it; the arrow keys step by 5 %. Every change of
// value while pressed or by key is reported through onChange; a value set from outside is not.

#include "QuorvelApp/Design/DynamicColor.hpp"

#include <QWidget>

#include <functional>

namespace quorvel {

class VolumeSlider : public QWidget {
public:
    static constexpr int knobSize = 18;

    VolumeSlider(double value, DynamicColor tint, const QString& accessibleName, QWidget* parent = nullptr);

    double value() const { return value_; }
    // Shows `value` without reporting it; ignored while the person holds the knob.
    void setValue(double value);
    void setTint(DynamicColor tint);
    void setOnChange(std::function<void(double)> onChange) { onChange_ = std::move(onChange); }
    bool isHeld() const { return held_; }
    // The value a pointer at `x` points to.
    double valueAt(double x) const;
    // The knob's centre for the current value.
    double knobCentre() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void change(double value);

    double value_;
    DynamicColor tint_;
    bool held_ = false;
    std::function<void(double)> onChange_;
};

} // namespace quorvel
