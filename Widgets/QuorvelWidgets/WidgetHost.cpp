/*
 * Holds one timeline and the open windows, and keeps them in step with a single-shot timer. A
 * reload fetches a timeline, redraws the open windows and arms the timer; a wake-up reloads when
 * the timeline is due and otherwise only redraws and rearms. Bus signals end in the same reload
 * after a short delay. Windows open at the start or from the context menu, and where they sit and
 * whether they are shown goes to the settings when there are any.
 */
#include "WidgetHost.hpp"

#include "TaskbarHint.hpp"

#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/WidgetBus.hpp"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace quorvel {
namespace {

QString text(std::string_view name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

constexpr int edge = 24;
constexpr int gap = 16;

QRect primaryArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

// Enough of the widget on some screen for the person to reach it.
bool reachable(const QRect& frame)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->availableGeometry().intersected(frame);
        // The overlap must be this large on a single screen; parts on two screens aren't added up.
        // A window whose left edge is at x = 1890 on an area 1920 wide shows 30 columns there and
        // doesn't count.
        if (overlap.width() >= 40 && overlap.height() >= 40)
            return true;
    }
    return false;
}

} // namespace

WidgetHost::WidgetHost(Environment environment) : environment_(std::move(environment))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &WidgetHost::wake);
    // An entry without a snapshot, so that shownEntry() has something to return before the first
    // reload: start() opens the windows first and loads afterwards.
    timeline_.entries.push_back(QuorvelProvider::entry(std::nullopt, environment_.clock->now()));
}

WidgetHost::~WidgetHost() = default;

bool WidgetHost::listen(QDBusConnection bus)
{
    // The empty service name matches the signal from any sender on the bus.
    return bus.isConnected() && bus.connect(QString(), text(WidgetBus::objectPath), text(WidgetBus::interfaceName),
                                            text(WidgetBus::reloadAllTimelines), this, SLOT(onReloadSignal()));
}

void WidgetHost::start()
{
    // Without settings, every kind is opened.
    for (WidgetKind kind : allCases<WidgetKind>())
        if (!environment_.settings || environment_.settings->isShown(kind))
            open(kind);
    reload();
}

const QuorvelEntry& WidgetHost::shownEntry() const
{
    return timeline_.entryAt(environment_.clock->now());
}

WidgetWindow* WidgetHost::window(WidgetKind kind) const
{
    auto found = windows_.find(kind);
    return found == windows_.end() ? nullptr : found->second.get();
}

void WidgetHost::reload()
{
    // Cleared before the folder is read, so a signal handled after this reload queues another one.
    reloadQueued_ = false;
    ++reloads_;
    timeline_ = QuorvelProvider::timeline(environment_.folder ? environment_.folder() : std::nullopt,
                                          *environment_.clock);
    redraw();
    schedule();
}

void WidgetHost::wake()
{
    if (environment_.clock->now() >= timeline_.reloadAfter) {
        reload();
        return;
    }
    redraw();
    schedule();
}

void WidgetHost::onReloadSignal()
{
    // A burst of signals (or a flood from another program) reads the folder once.
    if (reloadQueued_)
        return;
    reloadQueued_ = true;
    QTimer::singleShot(100, this, &WidgetHost::reload);
}

void WidgetHost::schedule()
{
    const double now = environment_.clock->now();
    // Seconds become milliseconds: a change 2.5 s away waits 2500, one ten minutes away is cut to
    // 60000, and one already past gives 0, which wakes the host at the next turn of the event
    // loop.
    const double wait = std::clamp((timeline_.nextChange(now) - now) * 1000, 0.0, double(longestWaitMs));
    timer_.start(static_cast<int>(std::ceil(wait)));
}

void WidgetHost::redraw()
{
    const QuorvelEntry& entry = shownEntry();
    for (auto& [kind, window] : windows_)
        window->setEntry(entry, environment_.appearance);
}

void WidgetHost::setShown(WidgetKind kind, bool shown)
{
    // The map owns the windows, so erasing an entry below destroys its window.
    if (environment_.settings)
        environment_.settings->setShown(kind, shown);
    if (shown)
        open(kind);
    else
        windows_.erase(kind);
}

void WidgetHost::open(WidgetKind kind)
{
    // One window for each kind; opening a shown one again changes nothing.
    if (windows_.count(kind))
        return;
    auto window = std::make_unique<WidgetWindow>(kind);
    // Entry, place and taskbar states are all set before show(), so the window first appears
    // complete and where it belongs.
    window->setEntry(shownEntry(), environment_.appearance);
    place(*window);
    connect(window.get(), &WidgetWindow::moved, this, [this, kind](QPoint where) {
        if (environment_.settings)
            environment_.settings->setPosition(kind, {where.x(), where.y()});
    });
    connect(window.get(), &WidgetWindow::menuRequested, this, &WidgetHost::showMenu);
    taskbarHint::keepOff(*window);
    window->show();
    windows_[kind] = std::move(window);
}

void WidgetHost::place(WidgetWindow& window)
{
    QPoint where = defaultPosition(window.kind(), primaryArea());
    if (environment_.settings)
        if (std::optional<HostSettings::Position> stored = environment_.settings->position(window.kind())) {
            const QPoint kept(stored->x, stored->y);
            // A place on a screen that is gone (or a damaged setting) falls back to the default.
            if (reachable(QRect(kept, window.size())))
                where = kept;
        }
    window.move(where);
}

QPoint WidgetHost::defaultPosition(WidgetKind kind, const QRect& screen)
{
    const int column = static_cast<int>(WidgetKinds::medium.width);
    const int small = static_cast<int>(WidgetKinds::small.width);
    // QRect::right() is the last column inside, hence the + 1. On an area 1920 wide from x = 0 it
    // is 1919, so the column ends at 1920 - 24 = 1896.
    const int left = screen.right() + 1 - edge - column;
    const int row = static_cast<int>(WidgetKinds::small.height) + gap;
    switch (kind) {
    case WidgetKind::status:
        return {left, screen.top() + edge};
    case WidgetKind::batteries:
        // Flush with the column's right side, in the same row as status.
        return {left + column - small, screen.top() + edge};
    case WidgetKind::topApps:
        return {left, screen.top() + edge + row};
    case WidgetKind::today:
        break;
    }
    return {left, screen.top() + edge + 2 * row};
}

void WidgetHost::showMenu(QPoint where)
{
    QMenu menu;
    for (WidgetKind kind : allCases<WidgetKind>()) {
        QAction* action = menu.addAction(QString::fromStdString(WidgetKinds::displayName(kind)));
        action->setCheckable(true);
        action->setChecked(windows_.count(kind) > 0);
        // The last widget stays: without one the person could reach the host no more.
        action->setEnabled(!(windows_.size() == 1 && windows_.count(kind)));
        // Connected after setChecked(), so that setting the initial tick doesn't count as a
        // choice.
        connect(action, &QAction::toggled, this, [this, kind](bool on) {
            // Later, so the window that opened the menu is not destroyed under it.
            QTimer::singleShot(0, this, [this, kind, on] { setShown(kind, on); });
        });
    }
    menu.addSeparator();
    connect(menu.addAction(QString::fromStdString(quorvel::tr("Quit Widgets"))), &QAction::triggered, qApp,
            &QCoreApplication::quit, Qt::QueuedConnection);
    // Runs its own event loop: the timer and bus signals are still handled while the menu is open.
    menu.exec(where);
}

} // namespace quorvel
