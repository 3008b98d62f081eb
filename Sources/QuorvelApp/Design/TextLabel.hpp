#pragma once
// A line or paragraph of plain text in a design font and Theme colour, resolved per appearance when painted.
// Outside text is never interpreted as markup.

#include "QuorvelApp/Design/DynamicColor.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/WidthMemo.hpp"

#include <QWidget>

#include <optional>
#include <utility>

namespace quorvel {

class TextLabel : public QWidget {
public:
    TextLabel(const QString& text, const FontStyle& font, DynamicColor color, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setColor(DynamicColor color);
    // Wrap onto as many lines as the width needs; otherwise one line, truncated at the end.
    void setWrapping(bool wrap);
    void setAlignment(Qt::Alignment alignment);
    // Where a one-line text too long for its width is shortened; at the end unless set.
    void setElideMode(Qt::TextElideMode mode);
    // Letter spacing in logical pixels (negative tightens large type).
    void setTracking(double tracking);
    // Extra space between wrapped lines, in logical pixels.
    void setLineSpacing(double spacing);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    FontStyle fontStyle_;
    QFont font_;
    DynamicColor color_;
    bool wrap_ = false;
    double lineSpacing_ = 0;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::TextElideMode elide_ = Qt::ElideRight;
    // The text's one-line width, measured once per text for the layout and every repaint.
    double naturalWidth() const;

    // Text measured once for the layout's repeated questions (a pass asks at a few widths, several times
    // each) and for repaints; forgotten when the text or its font changes.
    struct Measured {
        std::optional<double> naturalWidth;
        std::optional<QSize> sizeHint;
        WidthMemo heights;
        // The shortened text a one-line label too narrow for it shows, and the width it was shortened for.
        std::optional<std::pair<int, QString>> elided;
    };
    mutable Measured measured_;
};

} // namespace quorvel
