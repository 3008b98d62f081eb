#pragma once
// An action button: the title on a filled capsule, in one of four kinds and three sizes. Clicks anywhere on
// the capsule count; disabled buttons draw at half opacity, pressed ones at three quarters.

#include "QuorvelApp/Design/ButtonStyles.hpp"
#include "QuorvelApp/Design/Shapes.hpp"

#include <QAbstractButton>

namespace quorvel {

class CapsuleButton : public QAbstractButton {
public:
    CapsuleButton(const QString& title, CapsuleButtonStyle style, QWidget* parent = nullptr);

    const CapsuleButtonStyle& style() const { return style_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    CapsuleButtonStyle style_;
    // The capsule's fill as last drawn, copied at the repaints where it has not changed.
    shapes::KeptPicture capsule_;
};

} // namespace quorvel
