#pragma once
// The fix sheet's ring: a full circle in the fill colour behind, and an arc in the accent colour that starts at
// twelve o'clock and fills clockwise. A new value is reached by a linear two-second animation, so the ring
// creeps forward between updates; it never runs backwards. It stands on the sheet's pane colour, and is kept as
// an image between the frames where it does not move.

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Shapes.hpp"

#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace quorvel {

class ProgressRing : public QWidget {
public:
    static constexpr int diameter = 44;
    static constexpr double lineWidth = 4;
    static constexpr int animationMilliseconds = 2000;

    explicit ProgressRing(QWidget* parent = nullptr);

    // The first value is shown at once; later ones are animated to.
    void setProgress(double progress);
    // The value drawn now and the one being animated to.
    double shown() const { return shown_; }
    double target() const { return target_.value_or(0); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paint(QPainter& painter, Appearance appearance) const;

    QVariantAnimation animation_;
    std::optional<double> target_;
    double shown_ = 0;
    shapes::KeptPicture kept_;
};

} // namespace quorvel
