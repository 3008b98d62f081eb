/*
 * Draws a compact field with a title and a chevron, and opens a menu under it when clicked.
 * setContent only stores the items; showMenu builds a new menu from them at each opening, so a
 * menu already open keeps the actions it was built with. sizeHint and paintEvent both take their
 * measure from titleWidth and inlinePopUp::width, which keeps the requested size and the drawn
 * content in step.
 */
#include "QuorvelApp/Design/InlinePopUp.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/MenuPalette.hpp"
#include "QuorvelApp/Design/Shapes.hpp"
#include "QuorvelApp/Design/Symbols.hpp"
#include "QuorvelApp/Design/TabularText.hpp"
#include "QuorvelApp/Design/Theme.hpp"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace quorvel {

namespace inlinePopUp {

// The title is rounded up to whole pixels, 40.3 counting as 41, and paintEvent rounds it the same
// way when it places the chevron.
double width(double titleWidth)
{
    return leadingPadding + std::ceil(titleWidth) + spacing + chevronSize + trailingPadding;
}

QString menuText(const QString& title)
{
    // Qt menus read a single ampersand as the mark of a shortcut letter, so "A & B" is passed as
    // "A && B" to appear as written.
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace inlinePopUp

namespace {
constexpr FontStyle titleStyle{13, FontWeight::regular, FontDesign::standard, true};
}

InlinePopUp::InlinePopUp(const QString& title, std::vector<InlinePopUpItem> items, QWidget* parent)
    : QAbstractButton(parent)
{
    setFont(makeFont(titleStyle));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The field can be reached with the Tab key, but a click does not take the focus from another
    // widget.
    setFocusPolicy(Qt::TabFocus);
    setContent(title, std::move(items));
    // The whole field is the button (QAbstractButton's hit area is its rect), so padding clicks open it too.
    connect(this, &QAbstractButton::clicked, this, [this] { showMenu(); });
}

// deleteLater rather than delete, because this destructor may run inside a handler of one of the
// menu's own actions.
InlinePopUp::~InlinePopUp()
{
    // The menu belongs to the window so that a choice may rebuild or remove this field while it runs.
    if (menu_)
        menu_->deleteLater();
}

void InlinePopUp::setContent(const QString& title, std::vector<InlinePopUpItem> items)
{
    // Items are replaced even under an unchanged title, since their actions may differ. Size and
    // drawing depend on the title alone, so only a new title needs a layout and a repaint.
    items_ = std::move(items);
    if (title == text())
        return;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

double InlinePopUp::titleWidth() const
{
    return tabularWidth(font(), text());
}

QSize InlinePopUp::sizeHint() const
{
    return {static_cast<int>(std::ceil(inlinePopUp::width(titleWidth()))),
            static_cast<int>(inlinePopUp::height)};
}

QSize InlinePopUp::minimumSizeHint() const
{
    return sizeHint();
}

QMenu* InlinePopUp::openMenu() const
{
    return menu_.data();
}

void InlinePopUp::showMenu()
{
    if (menu_)
        menu_->close();
    auto* menu = new QMenu(window());
    // The window would otherwise hold each closed menu until it is destroyed itself.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setPalette(menuPalette(appearanceOf(this)));
    for (const InlinePopUpItem& item : items_) {
        QAction* entry = menu->addAction(inlinePopUp::menuText(item.title));
        // A copy: the action may replace this field's items, or the field itself.
        connect(entry, &QAction::triggered, menu, [action = item.action] {
            // An item without an action still shows and closes the menu; calling an empty
            // std::function would throw.
            if (action)
                action();
        });
    }
    menu_ = menu;
    // popup returns at once, so the choice arrives later through triggered. The menu's top left
    // corner is placed at the field's bottom left, in screen coordinates.
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void InlinePopUp::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF field(0, 0, width(), inlinePopUp::height);
    const QPainterPath outline = shapes::roundedRect(field, inlinePopUp::cornerRadius);
    shapes::drawShadow(painter, outline, rgba::black.withAlpha(0.08).toQColor(), 1, QPointF(0, 1));
    shapes::fillBorderedSurface(painter, field, inlinePopUp::cornerRadius, Theme::field.in(appearance),
                                Theme::separator.in(appearance), inlinePopUp::borderWidth);

    const QFontMetricsF metrics(font());
    const double title = titleWidth();
    const double contentWidth = std::ceil(title) + inlinePopUp::spacing + inlinePopUp::chevronSize;
    // A field 120 wide whose content needs 100 shifts it right by 10; a field that is too narrow
    // keeps the plain leading padding.
    const double left = inlinePopUp::leadingPadding +
                        std::max(0.0, (width() - inlinePopUp::width(title)) / 2); // centred if stretched
    const double midY = field.height() / 2;
    painter.setFont(font());
    painter.setPen(Theme::label.in(appearance));
    // Text is placed by its baseline, so the ascent is added to the top of the centred line: a
    // middle of 12, a height of 16 and an ascent of 12 give 16.
    drawTabularText(painter, QPointF(left, midY - metrics.height() / 2 + metrics.ascent()), text());
    const double chevronX = left + contentWidth - inlinePopUp::chevronSize;
    drawSymbol(painter,
               QRectF(chevronX, midY - inlinePopUp::chevronSize / 2, inlinePopUp::chevronSize,
                      inlinePopUp::chevronSize),
               "chevron.down", inlinePopUp::chevronSize, FontWeight::bold, Theme::label3.in(appearance));
}

} // namespace quorvel
