#pragma once
// The row of the settings window's tabs: each a symbol over its title, the selected one on a soft fill.

#include <QWidget>

#include <functional>

namespace quorvel {

class SettingsTabBar : public QWidget {
public:
    static constexpr int height = 58;

    explicit SettingsTabBar(QWidget* parent = nullptr);

    void setSelected(std::size_t index);
    std::function<void(std::size_t)> onSelect = [](std::size_t) {};

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF itemRect(std::size_t index) const;

    std::size_t selected_ = 0;
};

} // namespace quorvel
