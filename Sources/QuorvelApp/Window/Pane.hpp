#pragma once
// The rounded surface every screen of the main window is drawn on, with its 60-high header: the title, an
// optional subtitle and the screen's tools at the right. paneSurface paints the same surface for other panels.

#include "QuorvelApp/Design/Shapes.hpp"

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace quorvel {

class TextLabel;

namespace paneSurface {
inline constexpr double cornerRadius = 12;
inline constexpr double borderWidth = 0.5;
// Fills `widget`'s rectangle with the pane colour inside a rounded outline and strokes the border inside it;
// through `cache` when the widget keeps one (a pane that is repainted often at one size).
void paint(QWidget* widget, shapes::CachedSurface* cache = nullptr);
} // namespace paneSurface

class Pane : public QWidget {
public:
    static constexpr int headerHeight = 60;

    Pane(const QString& title, const QString& subtitle = QString(), QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // The row at the right end of the header for the screen's tools.
    QHBoxLayout* tools() const { return tools_; }
    // The screen's body, under the header, aligned to the top-left corner.
    QVBoxLayout* content() const { return content_; }
    QWidget* header() const { return header_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* header_;
    TextLabel* title_;
    TextLabel* subtitle_;
    QHBoxLayout* tools_;
    QVBoxLayout* content_;
    shapes::CachedSurface surface_;
};

} // namespace quorvel
