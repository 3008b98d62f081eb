#pragma once
// A row of small circles, the current page's dark and the others muted; one accessibility element.

#include <QWidget>

namespace quorvel {

class PageDots : public QWidget {
public:
    static constexpr double diameter = 6;
    static constexpr double spacing = 8;

    PageDots(int count, int current, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_;
    int current_;
};

} // namespace quorvel
