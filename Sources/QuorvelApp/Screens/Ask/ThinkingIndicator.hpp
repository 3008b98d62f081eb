#pragma once
// The small spinning arc of an answer being worked out. It turns only while it is shown.

#include <QBasicTimer>
#include <QWidget>

namespace quorvel {

class ThinkingIndicator : public QWidget {
public:
    static constexpr int size = 14;
    explicit ThinkingIndicator(QWidget* parent = nullptr);

    bool isTurning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer timer_;
    int angle_ = 0;
};

} // namespace quorvel
