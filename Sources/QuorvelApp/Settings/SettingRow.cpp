/*
 * Lays out one settings row from a SettingRowLook: icon, title over caption, then the trailing
 * control. The look is kept in look_, which the setters update together with the labels, so look()
 * matches what is shown. The icon is chosen once, in the constructor, whereas the separator is
 * worked out from look_ at each paint. Icon sizes, the left margin and the spacing are tied to the
 * numbers in separatorInset(), so they have to change together.
 */
#include "QuorvelApp/Settings/SettingRow.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/SymbolView.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"
#include "QuorvelApp/MenuBar/PaneGlyph.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// A symbol in white on a 26-point rounded square of the tint.
class FilledSymbol : public QWidget {
public:
    FilledSymbol(std::string symbol, DynamicColor tint) : symbol_(std::move(symbol)), tint_(tint)
    {
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        square.addRoundedRect(QRectF(0, 0, 26, 26), 7, 7);
        painter.fillPath(square, tint_.in(appearanceOf(this)));
        drawSymbol(painter, QRectF(0, 0, 26, 26), symbol_, 12, FontWeight::medium, QColor(Qt::white));
    }

private:
    std::string symbol_;
    DynamicColor tint_;
};

// The app's quiet pane glyph as a template in the tint, 22 by 20.
class GlyphIcon : public QWidget {
public:
    explicit GlyphIcon(DynamicColor tint) : tint_(tint) { setFixedSize(22, 20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The tint is painted into a copy, so the image that quiet() hands out keeps its own
        // pixels. It is asked for at the widget's pixel ratio to stay sharp on dense screens.
        QImage image = PaneGlyph::quiet(false, devicePixelRatioF()).copy();
        QPainter tinting(&image);
        // SourceIn keeps the glyph's alpha and replaces its colour, so the fill over the whole
        // rectangle tints just the drawn shape.
        tinting.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tinting.fillRect(image.rect(), tint_.in(appearanceOf(this)));
        // Painting on the image has to end before the image is drawn by the other painter.
        tinting.end();
        const QRectF target((22 - PaneGlyph::points) / 2, (20 - PaneGlyph::points) / 2, PaneGlyph::points,
                            PaneGlyph::points);
        painter.drawImage(target, image);
    }

private:
    DynamicColor tint_;
};

// The order decides when several fields are set: the pane glyph wins over a symbol, and
// filledSymbol has no effect without a symbol. Null means that the row starts with its text.
QWidget* leadingIcon(const SettingRowLook& look)
{
    if (look.paneGlyph)
        return new GlyphIcon(look.tint);
    if (look.symbol && look.filledSymbol)
        return new FilledSymbol(*look.symbol, look.tint);
    if (look.symbol)
        return new SymbolView(*look.symbol, 14, FontWeight::regular, look.tint, QSizeF(22, 22));
    return nullptr;
}

} // namespace

SettingRow::SettingRow(SettingRowLook look, QWidget* trailing, QWidget* parent)
    : QWidget(parent), look_(std::move(look))
{
    // A floor, not a fixed height: a 26-point icon with the 7-point margins makes 40 and is raised
    // to 42, while a wrapped caption can make the row taller.
    setMinimumHeight(minimumRowHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 7, 14, 7);
    row->setSpacing(12);
    if (QWidget* icon = leadingIcon(look_))
        row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    text->setContentsMargins(0, 0, 0, 0);
    title_ = new TextLabel(QString::fromStdString(look_.title), Fonts::body13, Theme::label);
    text->addWidget(title_);
    // The caption label is created even when there is no caption, so setCaption() can bring one in
    // later.
    caption_ = wrappedText(QString::fromStdString(look_.caption.value_or("")), Fonts::caption12, Theme::label3);
    caption_->setVisible(look_.caption.has_value());
    text->addWidget(caption_);
    row->addLayout(text, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
}

// nullopt hides the label, so the title stands alone; an empty string leaves the label visible
// with no text.
void SettingRow::setCaption(const std::optional<std::string>& caption)
{
    look_.caption = caption;
    caption_->setText(QString::fromStdString(caption.value_or("")));
    caption_->setVisible(caption.has_value());
}

void SettingRow::setTitle(const std::string& title)
{
    look_.title = title;
    title_->setText(QString::fromStdString(title));
}

// Left margin plus icon width plus spacing: 14 + 26 + 12 = 52 for a filled symbol and 14 + 22 + 12
// = 48 for a plain one.
int SettingRow::separatorInset(const SettingRowLook& look)
{
    if (look.symbol && look.filledSymbol)
        return 52;
    if (look.symbol)
        return 48;
    return 14;
}

void SettingRow::paintEvent(QPaintEvent*)
{
    // The first row draws no line, so a group has separators between its rows and none at its top.
    if (look_.isFirst)
        return;
    QPainter painter(this);
    const int inset = separatorInset(look_);
    painter.fillRect(QRect(inset, 0, width() - inset, 1), Theme::separator.in(appearanceOf(this)));
}

} // namespace quorvel
