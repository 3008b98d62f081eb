#pragma once
// The widget host: asks the provider for a timeline, shows each widget the person keeps on the desktop in
// its own window, moves every window to the next entry when its date comes, and asks again when the
// timeline is due or when the app says on the session bus that its snapshot changed.

#include "HostSettings.hpp"
#include "QuorvelProvider.hpp"
#include "WidgetWindow.hpp"

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelCore/Clock/Clock.hpp"

#include <QDBusConnection>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel {

class WidgetHost : public QObject {
    Q_OBJECT
public:
    struct Environment {
        const Clock* clock = &SystemClock::shared();
        // The shared folder, worked out afresh for every timeline.
        std::function<std::optional<std::filesystem::path>()> folder;
        HostSettings* settings = nullptr;
        Appearance appearance = Appearance::light;
    };

    // However far away the next entry is, the host looks again after this long: a machine that slept or a
    // wall clock that was set would otherwise leave a widget on an old entry.
    static constexpr int longestWaitMs = 60'000;

    explicit WidgetHost(Environment environment);
    ~WidgetHost() override;

    // Reloads whenever the app's reload signal arrives on `bus`; false when the bus cannot be listened on.
    bool listen(QDBusConnection bus);
    // The first timeline and the windows of the widgets the person keeps.
    void start();

    const QuorvelTimeline& timeline() const { return timeline_; }
    // The entry the windows draw now.
    const QuorvelEntry& shownEntry() const;
    int reloadCount() const { return reloads_; }
    // The window of `kind`; none when that widget is not shown.
    WidgetWindow* window(WidgetKind kind) const;
    // Milliseconds until the host wakes next.
    int wakesIn() const { return timer_.interval(); }

    // Where a widget sits when the person has not placed it: a column at the right edge of `screen`, Status
    // and Batteries side by side on top, Busiest Apps below them, Today at the bottom.
    static QPoint defaultPosition(WidgetKind kind, const QRect& screen);

public slots:
    // A new timeline from the shared folder, drawn at once.
    void reload();
    // Draws the entry of this moment, reloading first when the timeline is due.
    void wake();

private slots:
    void onReloadSignal();

private:
    void schedule();
    void redraw();
    // Shows or takes off a widget and keeps the choice.
    void setShown(WidgetKind kind, bool shown);
    void open(WidgetKind kind);
    void place(WidgetWindow& window);
    void showMenu(QPoint where);

    Environment environment_;
    QuorvelTimeline timeline_;
    QTimer timer_;
    bool reloadQueued_ = false;
    int reloads_ = 0;
    std::map<WidgetKind, std::unique_ptr<WidgetWindow>> windows_;
};

} // namespace quorvel
