#pragma once
// The tables' vertical scroll bar: only a slim rounded thumb in a neutral grey of the appearance, as the
// design's lists show it; no track, no arrow buttons drawn. Dragging, paging and the wheel work as usual.

#include <QScrollBar>

namespace quorvel {

class ThinScrollBar : public QScrollBar {
public:
    static constexpr int barWidth = 10;

    explicit ThinScrollBar(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel
