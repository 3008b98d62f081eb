#pragma once
// Plain text that wraps onto at most a given number of lines; what does not fit is cut at the end of the last
// line with an ellipsis.

#include "QuorvelApp/Design/DynamicColor.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/WidthMemo.hpp"

#include <QWidget>

namespace quorvel {

class ClampedText : public QWidget {
public:
    ClampedText(const QString& text, const FontStyle& font, DynamicColor color, int maximumLines,
                QWidget* parent = nullptr);

    void setText(const QString& text);

    // The lines drawn in `width`.
    QStringList lines(double width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList wrap(double width) const;
    int lineCount(int width) const;

    QString text_;
    QFont font_;
    DynamicColor color_;
    int maximumLines_;
    mutable double linesWidth_ = -1;
    mutable QStringList lines_;
    mutable WidthMemo lineCounts_;
};

} // namespace quorvel
