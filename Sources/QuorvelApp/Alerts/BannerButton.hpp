#pragma once
// The banner's buttons: white medium text on a capsule, blue for the alert's action and translucent white for
// "Later"; three quarters opaque while pressed.

#include <QAbstractButton>

namespace quorvel {

class BannerButton : public QAbstractButton {
public:
    BannerButton(const QString& title, bool primary, QWidget* parent = nullptr);

    bool isPrimary() const { return primary_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    bool primary_;
};

} // namespace quorvel
