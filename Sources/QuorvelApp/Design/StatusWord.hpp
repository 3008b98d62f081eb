#pragma once
// A tone's dot followed by a short word in the tone's word colour. On a selection highlight both turn white.

#include "QuorvelApp/Design/ToneColors.hpp"

#include <QWidget>

namespace quorvel {

namespace statusWord {
inline constexpr double dotSize = 7;
inline constexpr double spacing = 6;
// Colours of dot and word for a tone, or white (and white at 95 %) on a selection.
QColor dotColor(Tone tone, bool onSelection, Appearance appearance);
QColor textColor(Tone tone, bool onSelection, Appearance appearance);
// Draws the dot and the word (elided to fit) in `frame`, vertically centred; for views that paint rows.
void paint(QPainter& painter, const QRectF& frame, const QString& text, Tone tone, double size, bool onSelection,
           Appearance appearance);
} // namespace statusWord

class StatusWord : public QWidget {
public:
    StatusWord(const QString& text, Tone tone, double size, bool onSelection = false,
               QWidget* parent = nullptr);

    void setText(const QString& text);
    void setTone(Tone tone);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Tone tone_;
    double size_;
    bool onSelection_;
};

} // namespace quorvel
