/*
 * Runs the main window as a picture of AppModel: the model's signals lead to applyLayout,
 * rebuildContent, refreshOverlays or refreshToast, and each of these reads the model again instead
 * of taking the change as an argument. Clicks and closing callbacks mostly change the model and
 * let its signal do the visible work. The window also stands in for the system frame, with its own
 * resize edges, move band and buttons. Sizes and saved frames go through configurator_, which
 * calls back into the ConfigurableWindow methods at the end.
 */
#include "QuorvelApp/Window/MainWindow.hpp"

#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Design/Theme.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Onboarding/OnboardingView.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelApp/Window/ScreenFactory.hpp"
#include "QuorvelApp/Window/Sidebar.hpp"
#include "QuorvelApp/Window/WindowOverlays.hpp"
#include "QuorvelApp/Window/WindowPlacement.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStackedLayout>
#include <QStyleHints>
#include <QWindow>

namespace quorvel {

namespace {

constexpr int edgeGrip = 6;
// The band along the top that moves the window (over the window buttons and the panes' headers).
constexpr int moveBand = 52;

QWidget* placeholderSheet(const QString& title)
{
    auto* pane = new Pane(title);
    pane->setMinimumSize(560, 360);
    return pane;
}

} // namespace

// Hands out a reference to one process-wide builder, so assigning to the result replaces it.
// refreshOverlays calls the builder each time the panel opens, so a replacement takes effect from
// the next opening.
std::function<QWidget*(AppModel&)>& MainWindow::reportSheetBuilder()
{
    static std::function<QWidget*(AppModel&)> builder = [](AppModel&) {
        return placeholderSheet(QString::fromStdString(quorvel::tr("Share a Report")));
    };
    return builder;
}

std::function<QWidget*(AppModel&)>& MainWindow::fixSheetBuilder()
{
    static std::function<QWidget*(AppModel&)> builder = [](AppModel& model) {
        return placeholderSheet(QString::fromStdString(model.fix() ? model.fix()->appName : std::string()));
    };
    return builder;
}

// The order matters at the end: applyLayout raises the toast and the buttons and switches the
// stack, so all of them must exist before it runs. The first layout is applied without animation.
MainWindow::MainWindow(AppModel& model, HelperLinkStatus& helper, SettingsStore& settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), model_(model), helper_(helper), settings_(settings),
      configurator_(*this)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quorvel"));
    // Without tracking, move events would arrive only while a button is down, and the resize
    // cursors would not show on hover.
    setMouseTracking(true);
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);

    normal_ = new QWidget;
    auto* row = new QHBoxLayout(normal_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new Sidebar(model_);
    row->addWidget(sidebar_);
    contentArea_ = new QWidget;
    auto* contentLayout = new QVBoxLayout(contentArea_);
    contentLayout->setContentsMargins(0, 8, 8, 8);
    row->addWidget(contentArea_, 1);
    stack->addWidget(normal_);

    for (int i = 0; i < 3; ++i) {
        // The buttons belong to the window and not to a layout; placeButtons positions them, and
        // their index is both their role and their place from the left.
        buttons_[i] = new WindowButton(static_cast<WindowButton::Role>(i), this);
        buttons_[i]->raise();
    }
    connect(buttons_[0], &QAbstractButton::clicked, this, &QWidget::close);
    connect(buttons_[1], &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(buttons_[2], &QAbstractButton::clicked, this, [this] {
        if (!resizable_)
            return;
        isMaximized() ? showNormal() : showMaximized();
    });

    toast_ = new Toast(this);
    // Each move or resize restarts this timer, so a drag leads to one save, 400 ms after its last
    // step.
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(400);
    connect(&saveTimer_, &QTimer::timeout, this, [this] { saveFrame(); });

    connect(&model_, &AppModel::onboardingChanged, this, [this] { applyLayout(true); });
    connect(&model_, &AppModel::screenChanged, this, [this] { rebuildContent(); });
    connect(&model_, &AppModel::showReportChanged, this, [this] { refreshOverlays(); });
    connect(&model_, &AppModel::fixChanged, this, [this] { refreshOverlays(); });
    connect(&model_, &AppModel::toastChanged, this, [this] { refreshToast(); });

    rebuildContent();
    applyLayout(false);
}

MainWindow::~MainWindow() = default;

// The window's size rules for the model's present state. The helper page leaves the switch and
// takes the last return, which also gives the function a result for a value outside the enum.
WindowLayout MainWindow::layout() const
{
    if (!model_.onboarding())
        return WindowLayout::main();
    switch (*model_.onboarding()) {
    case OnboardingPage::welcome:
        return WindowLayout::fixed(WindowPlacement::welcomeSize);
    case OnboardingPage::firstLook:
        return WindowLayout::fixed(WindowPlacement::firstLookSize);
    case OnboardingPage::helper:
        break;
    }
    return WindowLayout::fixed(WindowPlacement::helperSize);
}

// Switches between the onboarding and the normal page, then brings size, panels and toast into
// line. The onboarding view is built on first need and dropped when onboarding ends, while the
// normal page lives as long as the window.
void MainWindow::applyLayout(bool animated)
{
    // Qualified because MainWindow::layout hides the QWidget method of the same name.
    auto* stack = static_cast<QStackedLayout*>(QWidget::layout());
    if (model_.onboarding()) {
        if (onboarding_ == nullptr) {
            onboarding_ = new OnboardingView(model_, helper_, settings_);
            stack->addWidget(onboarding_);
        }
        stack->setCurrentWidget(onboarding_);
    } else {
        if (onboarding_ != nullptr) {
            stack->removeWidget(onboarding_);
            // Deleted only once control is back in the event loop, since the change that ends
            // onboarding may have started in a signal from this very view.
            onboarding_->deleteLater();
            onboarding_ = nullptr;
        }
        stack->setCurrentWidget(normal_);
    }
    // A window that is not on screen yet takes its frame at once; there is nothing to animate.
    configurator_.apply(layout(), animated && isVisible());
    refreshOverlays();
    refreshToast();
    // Comes last, because the page switch and the panels raised above can otherwise end up
    // covering the buttons.
    for (WindowButton* button : buttons_)
        button->raise();
}

// Replaces the screen's widget with a new one. The old one is hidden at once, so the two never
// share the area, and is deleted later because the click that changed the screen may have come
// from inside it.
void MainWindow::rebuildContent()
{
    if (content_ != nullptr) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = ScreenFactory::shared().build(model_.screen(), model_);
    contentArea_->layout()->addWidget(content_);
    // A child that gets its parent through a layout would otherwise become visible only on a later
    // pass of the event loop.
    content_->show();
}

// Compares what the model wants with the panels that exist and acts only on a difference, so it
// can be called at any time and as often as needed. A panel that is already open is kept and not
// rebuilt. Onboarding counts as wanting neither panel, so starting it closes both.
void MainWindow::refreshOverlays()
{
    const bool onboarding = model_.onboarding().has_value();
    const bool wantReport = model_.showReport() && !onboarding;
    const bool wantFix = model_.fix().has_value() && !onboarding;
    if (wantReport && report_ == nullptr) {
        // The callback only clears the model's flag; the panel itself goes when showReportChanged
        // leads back to this method.
        report_ = new SheetOverlay(reportSheetBuilder()(model_), 50, [this] { model_.setShowReport(false); }, this);
        report_->show();
        fadeIn(report_);
    } else if (!wantReport && report_ != nullptr) {
        // The pointer is cleared as soon as the fade starts. From then on the fading panel is no
        // longer placed or raised here, and a new one can open before it is gone.
        fadeOutAndDelete(report_);
        report_ = nullptr;
    }
    if (wantFix && fix_ == nullptr) {
        fix_ = new SheetOverlay(fixSheetBuilder()(model_), 60, nullptr, this);
        fix_->show();
        fadeIn(fix_);
    } else if (!wantFix && fix_ != nullptr) {
        fadeOutAndDelete(fix_);
        fix_ = nullptr;
    }
    // Report below the fix panel, the toast above both.
    if (report_ != nullptr)
        report_->raise();
    if (fix_ != nullptr)
        fix_->raise();
    toast_->raise();
}

// No text in the model takes the toast away; a text shows it, raised again in case a panel was
// opened above it.
void MainWindow::refreshToast()
{
    const std::optional<std::string>& text = model_.toast();
    if (!text) {
        toast_->dismiss();
        return;
    }
    toast_->present(QString::fromStdString(*text));
    toast_->raise();
}

void MainWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::frame.in(appearanceOf(this)));
}

// The panels, the toast and the buttons are outside the layout, so each has to be placed again by
// hand at the new size.
void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (report_ != nullptr)
        report_->place();
    if (fix_ != nullptr)
        fix_->place();
    toast_->place();
    placeButtons();
    // Sizes set before the window is shown are not worth saving, nor are those of a layout without
    // an autosave name.
    if (!autosaveName_.empty() && isVisible())
        saveTimer_.start();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (!autosaveName_.empty() && isVisible())
        saveTimer_.start();
}

// The edges within 6 pixels of the position; two of them at a corner. In a window 1000 wide, x
// from 0 to 5 is the left edge and x from 994 to 999 the right one. A fixed or maximised window
// has none, which turns off both the resize and its cursors.
Qt::Edges MainWindow::edgesAt(const QPoint& position) const
{
    Qt::Edges edges;
    if (!resizable_ || isMaximized())
        return edges;
    if (position.x() < edgeGrip)
        edges |= Qt::LeftEdge;
    if (position.x() >= width() - edgeGrip)
        edges |= Qt::RightEdge;
    if (position.y() < edgeGrip)
        edges |= Qt::TopEdge;
    if (position.y() >= height() - edgeGrip)
        edges |= Qt::BottomEdge;
    return edges;
}

// Edges are tested before the move band, so the top 6 pixels resize and the rest of the 52 moves.
// On Wayland the compositor takes over the move; elsewhere the press is only remembered, and
// mouseMoveEvent decides whether it becomes a drag.
void MainWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || windowHandle() == nullptr)
        return QWidget::mousePressEvent(event);
    const QPoint position = event->position().toPoint();
    if (const Qt::Edges edges = edgesAt(position); edges != Qt::Edges())
        windowHandle()->startSystemResize(edges);
    else if (position.y() < moveBand && QGuiApplication::platformName() == QLatin1String("wayland"))
        windowHandle()->startSystemMove();
    else if (position.y() < moveBand)
        stripDrag_ = StripDrag{event->globalPosition(), pos(), false};
    event->accept();
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        stripDrag_.reset();
    QWidget::mouseReleaseEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (stripDrag_) {
        // A release that never reached us (another window took it) ends the move as well.
        if (!(event->buttons() & Qt::LeftButton)) {
            stripDrag_.reset();
        } else {
            // Measured from the press and not from the last event, so rounding does not add up.
            // With the window at (100, 50) and the pointer gone from (300, 60) to (320, 65), the
            // travel is (20, 5); its length of 25 passes a drag distance of 10, and the window
            // goes to (120, 55).
            const QPointF travel = event->globalPosition() - stripDrag_->pressedAt;
            if (!stripDrag_->moving && travel.manhattanLength() >= QGuiApplication::styleHints()->startDragDistance())
                stripDrag_->moving = true;
            // Once moving is set it stays set until the drag ends, so the window also follows the
            // pointer back to where it was pressed.
            if (stripDrag_->moving)
                move(stripDrag_->windowAt + travel.toPoint());
            event->accept();
            return;
        }
    }
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    // Corners are compared for the exact pair and tested before the single edges, whose masks
    // would match a corner too.
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

// Saves at once, as a move or resize just before closing may still be waiting for the timer.
void MainWindow::closeEvent(QCloseEvent* event)
{
    saveFrame();
    reportVisibility(true);
    QWidget::closeEvent(event);
}

// The native window handle is there by the time of the first show, so the filter is installed here
// and not in the constructor; configured_ keeps that to one time. onShown runs before the
// visibility report, on every show.
void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!configured_) {
        configured_ = true;
        placeButtons();
        // Exposure is reported to the window handle, not to the widget.
        if (windowHandle() != nullptr)
            windowHandle()->installEventFilter(this);
    }
    if (onShown)
        onShown();
    reportVisibility(false);
}

void MainWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    reportVisibility(false);
}

// The base class handles the event first. Minimising arrives here as a change of window state, not
// as a hide event.
void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange)
        reportVisibility(false);
}

bool MainWindow::event(QEvent* event)
{
    return QWidget::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A filter sees the event before the window handle does, so the handle's exposed state is
    // still the old one. The zero timer puts the report after the event has been handled, and is
    // dropped if this window is destroyed first.
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        QTimer::singleShot(0, this, [this] { reportVisibility(false); });
    return QWidget::eventFilter(watched, event);
}

void MainWindow::reportVisibility(bool closing)
{
    if (onVisibilityEvent)
        onVisibilityEvent(closing);
}

void MainWindow::setResizable(bool resizable)
{
    // Only remembered: edgesAt and the third button read it, as there is no system frame to tell.
    resizable_ = resizable;
}

void MainWindow::setMinimumSize(QSizeF size)
{
    QWidget::setMinimumSize(size.toSize());
}

void MainWindow::setMaximumSize(std::optional<QSizeF> size)
{
    // No maximum means Qt's own upper limit, which also lifts a limit left by an earlier fixed
    // layout.
    QWidget::setMaximumSize(size ? size->toSize() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// The screen's area without panels and docks, or an empty rectangle when there is no screen;
// restoreSavedFrame takes empty as unknown and skips its check.
QRectF MainWindow::availableArea() const
{
    const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    return shown != nullptr ? QRectF(shown->availableGeometry()) : QRectF();
}

void MainWindow::setFrame(const QRectF& frame, bool animated)
{
    const QRect target = frame.toRect();
    if (!animated) {
        setGeometry(target);
        return;
    }
    // No start value is set, so the animation begins at the geometry the window has when it
    // starts. It deletes itself at the end.
    auto* animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Tells only that something is stored. restoreSavedFrame may still refuse it, so its result has to
// be checked as well.
bool MainWindow::hasSavedFrame(const std::string& name) const
{
    return name == "main" && settings_.has(frameKey);
}

// Reads the four integers x, y, width and height that saveFrame wrote. Anything of another shape,
// smaller than 200 either way or wholly off the available area returns false and leaves the window
// as it is: [100, 80, 1200, 800] is taken on a screen that shows it, [100, 80, 150, 800] is not.
bool MainWindow::restoreSavedFrame(const std::string& name)
{
    if (name != "main")
        return false;
    const std::optional<json::Value> stored = settings_.object(frameKey);
    if (!stored || !stored->is_array() || stored->size() != 4)
        return false;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const json::Value& value = (*stored)[static_cast<std::size_t>(i)];
        if (!value.is_number_integer())
            return false;
        values[i] = value.get<int>();
    }
    QRect frame(values[0], values[1], values[2], values[3]);
    const QRectF area = availableArea();
    if (frame.width() < 200 || frame.height() < 200 || (!area.isEmpty() && !area.intersects(QRectF(frame))))
        return false;
    setGeometry(frame);
    return true;
}

void MainWindow::saveFrame()
{
    // The geometry of a maximised or minimised window is not the one to come back to, so the last
    // normal frame stays stored.
    if (autosaveName_ != "main" || isMaximized() || isMinimized())
        return;
    const QRect frame = geometry();
    settings_.set(frameKey, json::Value::array({frame.x(), frame.y(), frame.width(), frame.height()}));
}

void MainWindow::placeButtons()
{
    if (isFullScreen())
        return;
    for (int i = 0; i < 3; ++i) {
        const QPointF target = WindowPlacement::buttonOrigin(i, QSizeF(buttons_[i]->size()));
        if (WindowPlacement::needsMove(QPointF(buttons_[i]->pos()), target))
            buttons_[i]->move(target.toPoint());
    }
}

} // namespace quorvel
