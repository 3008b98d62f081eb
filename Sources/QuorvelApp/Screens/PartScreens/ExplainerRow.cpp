/*
 * Builds a row from a painted symbol tile and a wrapped text, and draws the hairline between rows
 * itself. The tile and the line both look up their colours while painting, so a repaint picks up
 * the current appearance.
 */
#include "QuorvelApp/Screens/PartScreens/ExplainerRow.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Design/WrappedText.hpp"

#include <QHBoxLayout>
#include <QPainter>

namespace quorvel {

namespace {

// The tinted square with its glyph.
class SymbolTile : public QWidget {
public:
    SymbolTile(std::string symbol, DynamicColor tint) : symbol_(std::move(symbol)), tint_(tint)
    {
        setFixedSize(ExplainerRow::tileSize, ExplainerRow::tileSize);
        // Mouse events pass through the tile to the row, as it is only decoration.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(0, 0, width(), height());
        painter.fillPath(shapes::roundedRect(tile, 7), tint_.in(appearanceOf(this)));
        drawSymbol(painter, tile, symbol_, 13, FontWeight::medium, Qt::white);
    }

private:
    std::string symbol_;
    DynamicColor tint_;
};

} // namespace

ExplainerRow::ExplainerRow(const std::string& symbol, DynamicColor tint, const std::string& text, bool isFirst,
                           QWidget* parent)
    : QWidget(parent), isFirst_(isFirst)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(inset, verticalInset, inset, verticalInset);
    row->setSpacing(14);
    // Aligned to the top, so the symbol stays beside the first lines when the text wraps to many.
    row->addWidget(new SymbolTile(symbol, tint), 0, Qt::AlignTop);
    text_ = wrappedText(QString::fromStdString(text), Fonts::body13, Theme::label2);
    row->addWidget(text_, 1);
    // The row carries the whole text as its accessible name, so it can be read as one item without
    // the symbol.
    setAccessibleName(QString::fromStdString(text));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ExplainerRow::paintEvent(QPaintEvent*)
{
    // The line belongs to the lower of two rows, so a list's first row must be built with isFirst
    // set or it gets a line above it.
    if (isFirst_)
        return;
    QPainter painter(this);
    painter.fillRect(QRectF(inset, 0, width() - 2.0 * inset, 1), Theme::separator.in(appearanceOf(this)));
}

} // namespace quorvel
