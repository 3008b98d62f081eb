#pragma once
// What the main window shows above its layout: a sheet on a dimmed backdrop (the report panel, the fix
// panel) and the toast at the bottom.

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace quorvel {

// Fades `widget` in over `milliseconds` with an ease-out curve (the panels and the toast appear this way).
void fadeIn(QWidget* widget, int milliseconds = 200);

// A full-window layer: the dim colour, and `sheet` centred horizontally `top` below the window's top edge,
// clipped to rounded corners with a thin border and a large soft shadow. A click on the dim area runs
// `onDimClick` when there is one.
class SheetOverlay : public QWidget {
public:
    SheetOverlay(QWidget* sheet, int top, std::function<void()> onDimClick, QWidget* parent = nullptr);

    QWidget* sheet() const { return sheet_; }
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* sheet_;
    int top_;
    std::function<void()> onDimClick_;
};

// White text on a dark capsule, centred 22 above the window's bottom edge.
class Toast : public QWidget {
public:
    explicit Toast(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // Centres itself across the parent's width.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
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
