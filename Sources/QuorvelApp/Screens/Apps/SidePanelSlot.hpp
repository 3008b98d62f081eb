#pragma once
// The place beside the list where the side panel stands, 344 wide. A panel moves in from the trailing edge
// while fading in, and leaves the same way; the slot owns the panel and deletes it once it has left.

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace quorvel {

class SidePanelSlot : public QWidget {
public:
    static constexpr int panelWidth = 344;
    // The window's ease-out for a selection appearing or going.
    static constexpr int slideMilliseconds = 180;

    explicit SidePanelSlot(QWidget* parent = nullptr);

    // Takes `panel` and shows it, sliding in unless `animated` is false. A panel still leaving goes at once.
    void present(QWidget* panel, bool animated);
    // Slides the panel out (or removes it at once) and hides the slot.
    void dismiss(bool animated);
    // The panel shown or arriving; null while none is, or while the last one is leaving.
    QWidget* panel() const { return leaving_ ? nullptr : panel_.data(); }
    // 0 while out of view, 1 in place.
    double progress() const { return progress_; }
    bool isSliding() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void slideTo(double target, bool animated);
    void place();
    void finished();

    QPointer<QWidget> panel_;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    QVariantAnimation* animation_;
    double progress_ = 0;
    double target_ = 0;
    bool leaving_ = false;
};

} // namespace quorvel
