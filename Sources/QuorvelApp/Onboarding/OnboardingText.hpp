/*
 * Declares a text widget that holds only its text, font, colour, spacing, alignment and width cap,
 * and derives its size and picture from them on demand.
 */
#pragma once
// Plain text for the onboarding's headings: a design font with letter spacing, wrapped and centred, never
// read as markup.

#include "QuorvelApp/Design/DynamicColor.hpp"
#include "QuorvelApp/Design/Fonts.hpp"

#include <QWidget>

namespace quorvel {

class OnboardingText : public QWidget {
public:
    OnboardingText(const QString& text, const FontStyle& font, DynamicColor color, double letterSpacing = 0,
                   double extraLineSpacing = 0, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // Alignment shifts lines inside the column without changing how they break, so a repaint is
    // enough.
    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; update(); }
    void setMaximumTextWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF layoutRect(double width) const;

    QString text_;
    QFont font_;
    // Resolved at each paint, so it follows the widget's appearance at that moment.
    DynamicColor color_;
    double extraLineSpacing_;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
    // Zero or less means no cap.
    int maximumWidth_ = 0;
};

} // namespace quorvel
