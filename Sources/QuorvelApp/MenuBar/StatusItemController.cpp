/*
 * Puts the health glyph on the panel item and runs the popover that opens from it. A click reaches
 * togglePopover(), which hides a shown popover or has the window refresh, size and place itself
 * before it shows. The window's show and hide events, whatever caused them, come back through one
 * callback to the model, so the model's flag follows the window and not the click. setLight() only
 * stores a value; redraw() must follow for the glyph to change.
 */
#include "QuorvelApp/MenuBar/StatusItemController.hpp"

#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/MenuBar/PopoverPlacement.hpp"
#include "QuorvelApp/MenuBar/PopoverView.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvel {

PopoverWindow::PopoverWindow(AppModel& model, std::function<void(bool)> onVisibility)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), onVisibility_(std::move(onVisibility))
{
    setObjectName(QStringLiteral("popover"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    view_ = new PopoverView(model);
    layout->addWidget(view_);
}

void PopoverWindow::present(const std::optional<QRect>& item, QPoint click, bool transient)
{
    const Qt::WindowFlags flags = transient ? (Qt::Popup | Qt::FramelessWindowHint)
                                            : (Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Changing the flags of a window hides it in Qt, so this has to come before show(), and it is
    // skipped when the mode is the same as last time.
    if (windowFlags() != flags)
        setWindowFlags(flags);
    // Closed, the popover let published updates pass; it is sized and placed for what it shows now.
    view_->refresh();
    adjustSize();
    // The item's centre picks the screen when the panel reports a place, else the click does. A
    // point outside all screens gives null, and with no screen at all the available area stays
    // empty.
    const QScreen* screen = QGuiApplication::screenAt(item ? item->center() : click);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    setGeometry(PopoverPlacement::frame(item, click, sizeHint(), available));
    show();
    raise();
    if (transient) {
        activateWindow();
        setFocus();
    }
}

void PopoverWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (onVisibility_)
        onVisibility_(true);
}

void PopoverWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (onVisibility_)
        onVisibility_(false);
}

void PopoverWindow::paintEvent(QPaintEvent*)
{
    // Square corners with a thin border: without a compositor a rounded translucent window shows black corners.
    QPainter painter(this);
    const Appearance appearance = appearanceOf(this);
    // Fills the whole window; the one-pixel layout margins leave this colour visible as the border
    // around the view.
    painter.fillRect(rect(), Theme::sheetBorder.in(appearance));
}

StatusItemController::StatusItemController(AppModel& model, StatusItemHost& host)
    : model_(model), host_(host), item_(host.makeItem("app.quorvel.status"))
{
    popover_ = std::make_unique<PopoverWindow>(model_, [this](bool shown) { popoverVisibilityChanged(shown); });
    item_->setAccessibilityLabel(QString::fromStdString(quorvel::tr("Quorvel")));
    item_->setToolTip(QString::fromStdString(quorvel::tr("Quorvel")));
    item_->setOnClick([this](QPoint click) { togglePopover(click); });
    redraw();
}

StatusItemController::~StatusItemController() = default;

void StatusItemController::redraw()
{
    const bool dark = host_.panelIsDark();
    // Linux panels do not tint, so even the quiet glyph depends on the panel's darkness.
    const std::pair<PaneGlyph::Light, bool> wanted{light_, dark};
    if (drawn_ == wanted)
        return;
    // Light and darkness are compared as a pair, so a panel that turns from light to dark gets a
    // new image even though the health state stayed the same.
    drawn_ = wanted;
    const double ratio = host_.devicePixelRatio();
    item_->setImage(light_ == PaneGlyph::Light::quiet ? PaneGlyph::quiet(dark, ratio) : PaneGlyph::lit(light_, dark, ratio));
    item_->setAccessibilityLabel(QString::fromStdString(PaneGlyph::description(light_)));
}

bool StatusItemController::isPopoverShown() const
{
    return popover_->isVisible();
}

void StatusItemController::togglePopover(std::optional<QPoint> click)
{
    if (isPopoverShown()) {
        closePopover();
        return;
    }
    // A toggle without a click, such as one made by the app, uses the pointer's position instead.
    lastClick_ = click.value_or(QCursor::pos());
    popover_->present(item_->geometry(), lastClick_, true);
}

void StatusItemController::showPopover()
{
    if (isPopoverShown())
        return;
    popover_->present(item_->geometry(), QCursor::pos(), false);
}

void StatusItemController::closePopover()
{
    popover_->hide();
}

void StatusItemController::popoverVisibilityChanged(bool shown)
{
    if (shown != model_.popoverVisible())
        model_.setPopoverVisible(shown);
}

} // namespace quorvel
