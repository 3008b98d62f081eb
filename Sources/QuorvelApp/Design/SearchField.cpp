/*
 * Lays out a symbol, a frameless line edit and a clear button in a row over a painted capsule.
 * Typing and the clear button both end in edited(), which shows or hides the button and passes the
 * text to the callback, while setText() changes what is shown without calling back. The line
 * edit's colours are set at paint time, when the appearance differs from the one last applied.
 */
#include "QuorvelApp/Design/SearchField.hpp"

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>

namespace quorvel {

namespace {

// The clear button: the symbol alone, no chrome.
class ClearButton : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(16, 16);
        setCursor(Qt::ArrowCursor);
        // A click must not take the keyboard focus from the text field, so the user can go on
        // typing after clearing.
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QObject::tr("Clear search"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawSymbol(painter, QRectF(rect()), "xmark.circle.fill", 12, FontWeight::regular,
                   Theme::label3.in(appearanceOf(this)));
    }
};

} // namespace

SearchField::SearchField(const QString& text, QWidget* parent) : QWidget(parent)
{
    setFixedSize(fixedWidth, fixedHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolView("magnifyingglass", 12, FontWeight::regular, Theme::label3, QSizeF(14, 14)));

    field_ = new QLineEdit(text);
    field_->setFrame(false);
    field_->setPlaceholderText(QObject::tr("Search"));
    field_->setFont(makeFont(Fonts::body13));
    field_->setAccessibleName(QObject::tr("Search apps"));
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    row->addWidget(field_, 1);

    auto* clear = new ClearButton(this);
    clear_ = clear;
    clear_->setVisible(!text.isEmpty());
    row->addWidget(clear_);
    connect(clear, &QAbstractButton::clicked, this, [this] {
        field_->clear();
        // clear() does not emit textEdited, so the callback is run by hand. The field is emptied
        // first, so text() already agrees with the value the callback gets.
        edited(QString());
    });
    // textEdited is not emitted by setText(), so a caller that answers the callback with setText()
    // starts no loop.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& typed) { edited(typed); });

    // Bound to this widget's window: a hidden field takes no shortcut, so Ctrl+F is gone with the field.
    find_ = new QShortcut(QKeySequence::Find, this);
    find_->setContext(Qt::WindowShortcut);
    connect(find_, &QShortcut::activated, this, [this] {
        field_->setFocus(Qt::ShortcutFocusReason);
        // With the old text selected, the next key typed replaces it.
        field_->selectAll();
    });
}

void SearchField::setText(const QString& text)
{
    // Setting an equal text would still move the cursor to the end, which would disturb someone
    // typing in the middle when the caller hands the same text back.
    if (field_->text() != text)
        field_->setText(text);
    clear_->setVisible(!text.isEmpty());
}

QString SearchField::text() const
{
    return field_->text();
}

void SearchField::edited(const QString& text)
{
    clear_->setVisible(!text.isEmpty());
    if (onChange_)
        onChange_(text);
}

void SearchField::applyColors()
{
    const Appearance appearance = appearanceOf(this);
    // Empty until the first paint, so the colours are applied at least once. Later paints stop
    // here, so they do not set the palette and cause further repaints of the field.
    if (coloredFor_ == appearance)
        return;
    coloredFor_ = appearance;
    QPalette palette = field_->palette();
    // The line edit lies over this widget, so an opaque base would hide the capsule behind it.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::label.in(appearance));
    palette.setColor(QPalette::PlaceholderText, Theme::label3.in(appearance));
    palette.setColor(QPalette::Highlight, Theme::blue.in(appearance));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    field_->setPalette(palette);
}

void SearchField::paintEvent(QPaintEvent*)
{
    applyColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shapes::capsule(QRectF(rect())), Theme::fill2.in(appearanceOf(this)));
}

} // namespace quorvel
