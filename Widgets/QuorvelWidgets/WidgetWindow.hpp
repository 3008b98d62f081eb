#pragma once
// One widget on the desktop: a small frameless window of the widget's size, kept below other windows where
// the window system allows it (on X11 through the below state; Wayland has no such request). It draws the
// entry it was last given; the person moves it by dragging and gets the host's menu with a right click.

#include "QuorvelProvider.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelWidgetShared/WidgetKind.hpp"

#include <QImage>
#include <QWidget>

namespace quorvel {

class WidgetWindow : public QWidget {
    Q_OBJECT
public:
    explicit WidgetWindow(WidgetKind kind);

    WidgetKind kind() const { return kind_; }
    void setEntry(const QuorvelEntry& entry, Appearance appearance);
    const QuorvelEntry& entry() const { return entry_; }
    // Whether the entry draws the "isn't open" notice instead of the content.
    bool showsNotice() const;

    // The widget of `kind` for `entry` on a transparent picture at `scale` pixels per point.
    static QImage render(WidgetKind kind, const QuorvelEntry& entry, Appearance appearance, double scale);

signals:
    // The person let go of the widget after dragging it here.
    void moved(QPoint topLeft);
    void menuRequested(QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    WidgetKind kind_;
    QuorvelEntry entry_;
    Appearance appearance_ = Appearance::light;
    std::optional<QPoint> grab_;
};

} // namespace quorvel
