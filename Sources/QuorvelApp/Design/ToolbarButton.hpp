#pragma once
// A borderless header tool: a symbol, optionally with a title, that shows a neutral capsule only while
// pressed.

#include <QAbstractButton>

#include <string>

namespace quorvel {

class ToolbarButton : public QAbstractButton {
public:
    // `iconOnly` buttons show the symbol alone and use `title` as their accessible name.
    ToolbarButton(std::string symbol, const QString& title, bool iconOnly, QWidget* parent = nullptr);

    bool iconOnly() const { return iconOnly_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    double labelWidth() const;

    std::string symbol_;
    bool iconOnly_;
};

namespace toolbarButton {
inline constexpr double symbolFrame = 16; // the symbol's box inside the label
inline constexpr double labelSpacing = 5; // between symbol and title
} // namespace toolbarButton

} // namespace quorvel
