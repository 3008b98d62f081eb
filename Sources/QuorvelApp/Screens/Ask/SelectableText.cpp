/*
 * Keeps the same plain text in two documents: the one the person sees and selects in, and
 * measuring_, which answers size questions. setText() fills both, then forgets the remembered
 * heights and asks the layout to measure again. Colours are settled on painting, when the current
 * appearance can be compared with the one last used.
 */
#include "QuorvelApp/Screens/Ask/SelectableText.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/ShownText.hpp"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quorvel {

SelectableText::SelectableText(const QString& text, const FontStyle& font, DynamicColor color,
                               double lineSpacing, QWidget* parent)
    : QTextEdit(parent), color_(color), lineSpacing_(lineSpacing)
{
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(0, 0, 0, 0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Font, margin and line spacing must match in both documents, or the measured height would not
    // fit the shown lines.
    document()->setDocumentMargin(0);
    measuring_.setDocumentMargin(0);
    QFont shown = makeFont(font);
    setFont(shown);
    document()->setDefaultFont(shown);
    measuring_.setDefaultFont(shown);
    // Taken by a click (to select with the keyboard), never by Tab: Tab belongs to the question field.
    setFocusPolicy(Qt::ClickFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text);
}

void SelectableText::setText(const QString& text)
{
    QString shown = quorvel::shownText(text);
    // Compared after escaping, because toPlainText() holds the escaped form; an unchanged text
    // keeps the person's selection.
    if (shown == toPlainText())
        return;
    setPlainText(shown);
    applyLineSpacing(*document());
    measuring_.setPlainText(shown);
    applyLineSpacing(measuring_);
    // Heights of the old text must go before updateGeometry() makes the layout ask again.
    heights_.clear();
    setAccessibleName(shown);
    updateGeometry();
}

void SelectableText::applyLineSpacing(QTextDocument& document) const
{
    if (lineSpacing_ <= 0)
        return;
    // The spacing belongs to the text blocks, which setPlainText() makes anew, so setText() calls
    // this after each fill.
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(lineSpacing_, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(format);
}

int SelectableText::heightForWidth(int width) const
{
    return heights_.at(width, [&] {
        // Qt reads a negative text width as no wrapping, so the width is held at 1 or more.
        measuring_.setTextWidth(std::max(1, width));
        return static_cast<int>(std::ceil(measuring_.size().height()));
    });
}

QSize SelectableText::sizeHint() const
{
    // Wrapping is turned off to find the unwrapped width: 200.3 is rounded up to 201, plus 1 gives
    // 202.
    measuring_.setTextWidth(-1);
    const int width = static_cast<int>(std::ceil(measuring_.idealWidth())) + 1;
    return {width, heightForWidth(width)};
}

QSize SelectableText::minimumSizeHint() const
{
    // Width 0 lets a layout narrow the text freely; the height is the one needed at the current
    // width.
    return {0, heightForWidth(std::max(1, width()))};
}

void SelectableText::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // The text fits its height exactly; the document must never scroll inside it.
    verticalScrollBar()->setValue(0);
}

void SelectableText::wheelEvent(QWheelEvent* event)
{
    // The text never scrolls: a wheel turn over it scrolls the conversation around it.
    event->ignore();
}

void SelectableText::applyColors()
{
    const Appearance appearance = appearanceOf(this);
    // setPalette() asks for another repaint, so without this check each paint would cause the
    // next. The starting value of -1 lets the first paint through.
    if (coloredFor_ == static_cast<int>(appearance))
        return;
    coloredFor_ = static_cast<int>(appearance);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Window, Qt::transparent);
    colours.setColor(QPalette::Text, color_.in(appearance));
    colours.setColor(QPalette::WindowText, color_.in(appearance));
    setPalette(colours);
}

void SelectableText::paintEvent(QPaintEvent* event)
{
    applyColors();
    QTextEdit::paintEvent(event);
}

} // namespace quorvel
