#pragma once
// What the main window shows above its layout: a sheet on a dimmed backdrop (the report panel, the fix
// panel) and the toast at the bottom.

#include "QuorvelApp/Design/Shapes.hpp"

#include <QAbstractButton>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace quorvel {

// Fades `widget` in over `milliseconds` with an ease-out curve (the panels appear this way).
void fadeIn(QWidget* widget, int milliseconds = 200);
// Fades `widget` out the same way, from wherever its fade-in has got to, and deletes it at the end. It takes
// no clicks while it goes.
void fadeOutAndDelete(QWidget* widget, int milliseconds = 200);

// A full-window layer: the dim colour, and `sheet` centred horizontally `top` below the window's top edge,
// clipped to rounded corners with a thin border and a large soft shadow. A click on the dim area runs
// `onDimClick` when there is one. It follows its parent's size.
class SheetOverlay : public QWidget {
public:
    SheetOverlay(QWidget* sheet, int top, std::function<void()> onDimClick, QWidget* parent = nullptr);

    QWidget* sheet() const { return sheet_; }
    void place();
    // The sheet's shadow, blurred again only when the sheet's size or the screen's pixel ratio changes: the
    // screen below repaints with every publish, and the overlay with it.
    const shapes::CachedShadow& shadow() const { return shadow_; }
    // The sheet's outline, stroked again only when the sheet's size, the appearance or the pixel ratio changes.
    const shapes::CachedBorder& border() const { return border_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* sheet_;
    int top_;
    std::function<void()> onDimClick_;
    shapes::CachedShadow shadow_;
    shapes::CachedBorder border_;
};

// White text on a dark capsule, centred 22 above the window's bottom edge. It comes and goes by sliding up
// from below the window's bottom edge while it fades in, and back down while it fades out.
class Toast : public QWidget {
public:
    static constexpr int transitionMilliseconds = 300;
    static constexpr int bottomMargin = 22;
    static constexpr int height = 34;

    explicit Toast(QWidget* parent = nullptr);

    // Slides in with `text`; while it is shown, a new text replaces the old at once.
    void present(const QString& text);
    // Slides out, then hides; it keeps its text while it goes.
    void dismiss();

    const QString& text() const { return text_; }
    // 0 gone (just below the bottom edge, clear) … 1 settled (in place, opaque).
    double progress() const { return progress_; }
    bool isLeaving() const { return leaving_; }
    // The running slide, so tests and the screenshot tool can stop it at any moment.
    QVariantAnimation& transition() { return transition_; }
    // Centres itself across the parent's width, lowered by the part of the slide still to go.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void slideTo(double progress);
    void setProgress(double progress);

    QString text_;
    double progress_ = 0;
    bool leaving_ = false;
    QVariantAnimation transition_;
};

// The close, minimise and zoom buttons drawn by the window itself (it has no system frame).
class WindowButton : public QAbstractButton {
public:
    enum class Role { close, minimize, zoom };
    WindowButton(Role role, QWidget* parent = nullptr);
    static constexpr int diameter = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Role role_;
    bool hovered_ = false;
};

} // namespace quorvel
