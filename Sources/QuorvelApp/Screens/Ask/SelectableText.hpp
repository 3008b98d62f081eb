#pragma once
// A paragraph of plain text a person can select and copy, as the Ask screen's questions and answers are: it
// wraps at its width, takes the height its lines need, and can keep extra space between lines. Outside text
// is never read as markup, and characters that would act instead of show are written as visible escapes.

#include "QuorvelApp/Design/DynamicColor.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/WidthMemo.hpp"

#include <QTextDocument>
#include <QTextEdit>

namespace quorvel {

class SelectableText : public QTextEdit {
public:
    SelectableText(const QString& text, const FontStyle& font, DynamicColor color, double lineSpacing = 0,
                   QWidget* parent = nullptr);

    void setText(const QString& text);
    // The text as shown (escapes included).
    QString shownText() const { return toPlainText(); }

    // As wide as the text on one line; a layout narrows it and the text wraps.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void applyLineSpacing(QTextDocument& document) const;
    void applyColors();

    DynamicColor color_;
    double lineSpacing_;
    int coloredFor_ = -1;
    // A copy of the text laid out at the widths a layout asks about, so that asking never moves the lines
    // the person sees or selects.
    mutable QTextDocument measuring_;
    mutable WidthMemo heights_;
};

} // namespace quorvel
