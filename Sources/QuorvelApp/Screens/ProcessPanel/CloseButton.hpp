#pragma once
// The panel's close button: an "xmark" on a small filled circle, with no other chrome.

#include <QAbstractButton>

namespace quorvel {

class CloseButton : public QAbstractButton {
public:
    static constexpr int side = 22;

    explicit CloseButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel
