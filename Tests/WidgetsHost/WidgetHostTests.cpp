// The host on a fake clock: it shows the snapshot, turns to the notice 601 s after the snapshot's time, asks
// again every five minutes; it keeps the person's choice of widgets and places; and it reloads when the
// app's signal arrives on the session bus.

#include "WidgetHost.hpp"

#include "Support/TemporaryFolder.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

WidgetSnapshot snapshotAt(double at, const std::string& word = "All good")
{
    WidgetSnapshot snapshot = WidgetSnapshot::placeholder();
    snapshot.at = at;
    snapshot.word = word;
    return snapshot;
}

// The members depend on each other in this order: the store's file lies in home, and the settings
// write through the store. A host made from environment() points back into the fixture, so it must
// not outlive the test body.
struct HostFixture : ::testing::Test {
    TemporaryFolder home;
    FakeClock clock;
    SettingsStore store{home.path("config/widgets.json")};
    HostSettings settings{store};

    WidgetHost::Environment environment()
    {
        WidgetHost::Environment environment;
        environment.clock = &clock;
        // A function and not a fixed path, so the host asks for the folder when it needs it. Here
        // it always gets an answer, even before the folder exists.
        environment.folder = [this] { return std::optional<std::filesystem::path>(home.path("shared")); };
        environment.settings = &settings;
        return environment;
    }
};

TEST_F(HostFixture, TurnsToTheNotice601SecondsAfterTheSnapshot)
{
    const double at = clock.now();
    ASSERT_TRUE(snapshotAt(at).write(home.path("shared")));
    WidgetHost host(environment());
    // Starting counts as the first load, which is why the first wake below brings the count to 2.
    host.start();
    ASSERT_NE(host.window(WidgetKind::today), nullptr);
    EXPECT_FALSE(host.window(WidgetKind::today)->showsNotice());
    // The next change is the reload in 300 s, but the wait is capped.
    EXPECT_EQ(host.wakesIn(), WidgetHost::longestWaitMs) << "nothing changes for five minutes; it looks each minute";

    clock.advance(300);
    // The fake clock does not set off real timers, so the test calls what a timer would have
    // called.
    host.wake();
    EXPECT_EQ(host.reloadCount(), 2) << "the timeline is due after five minutes";
    clock.advance(300);
    host.wake();
    EXPECT_EQ(host.reloadCount(), 3);
    EXPECT_FALSE(host.window(WidgetKind::today)->showsNotice()) << "600 s old is still fresh";
    // The notice is due at 601 s and the clock stands at 600 s, which leaves 1000 ms. That is
    // under the cap, so it is used as it is.
    EXPECT_EQ(host.wakesIn(), 1000) << "it wakes when the notice is due";

    clock.advance(1);
    host.wake();
    for (WidgetKind kind : allCases<WidgetKind>())
        EXPECT_TRUE(host.window(kind)->showsNotice()) << rawValue(kind);
}

TEST_F(HostFixture, KeepsWhichWidgetsAreShownAndWhere)
{
    // The choices are stored before the host is made, as they would be found at a later start.
    settings.setShown(WidgetKind::batteries, false);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    settings.setPosition(WidgetKind::status, {screen.left() + 10, screen.top() + 20});
    settings.setPosition(WidgetKind::today, {99'999, 99'999}); // on no screen
    WidgetHost host(environment());
    host.start();
    EXPECT_EQ(host.window(WidgetKind::batteries), nullptr);
    ASSERT_NE(host.window(WidgetKind::status), nullptr);
    EXPECT_EQ(host.window(WidgetKind::status)->pos(), QPoint(screen.left() + 10, screen.top() + 20));
    // A stored place that no screen contains is passed over for the default one, so the widget can
    // still be reached.
    EXPECT_EQ(host.window(WidgetKind::today)->pos(), WidgetHost::defaultPosition(WidgetKind::today, screen));
    EXPECT_EQ(host.window(WidgetKind::topApps)->size(), QSize(364, 170));
    EXPECT_TRUE(host.window(WidgetKind::status)->windowFlags() & Qt::WindowStaysOnBottomHint);

    // The default column: Status and Batteries side by side on top, flush with the right edge.
    const QRect area(0, 0, 1920, 1080);
    // The margin is 24 and the column 364 wide, so it starts at x = 1532. Status is 170 wide and
    // ends at 1702, and Batteries starts at 1726 and ends at the same margin as the wide widgets.
    EXPECT_EQ(WidgetHost::defaultPosition(WidgetKind::status, area), QPoint(1920 - 24 - 364, 24));
    EXPECT_EQ(WidgetHost::defaultPosition(WidgetKind::batteries, area), QPoint(1920 - 24 - 170, 24));
    // Each row is 186 further down, a height of 170 and a gap of 16, so Top Apps starts at y = 210
    // and Today at 396.
    EXPECT_EQ(WidgetHost::defaultPosition(WidgetKind::topApps, area), QPoint(1920 - 24 - 364, 24 + 186));
    EXPECT_EQ(WidgetHost::defaultPosition(WidgetKind::today, area), QPoint(1920 - 24 - 364, 24 + 2 * 186));
}

TEST_F(HostFixture, RendersEachKindAtItsSizeWithRoundedCorners)
{
    ASSERT_TRUE(snapshotAt(clock.now()).write(home.path("shared")));
    const QuorvelEntry entry = QuorvelProvider::entry(std::filesystem::path(home.path("shared")), clock.now());
    const struct {
        WidgetKind kind;
        QSize pixels;
    } kinds[] = {{WidgetKind::status, {340, 340}},
                 {WidgetKind::topApps, {728, 340}},
                 {WidgetKind::today, {728, 764}},
                 {WidgetKind::batteries, {340, 340}}};
    for (const auto& k : kinds) {
        // The last argument is the scale: a widget of 170 by 170 points gives 340 by 340 pixels.
        const QImage image = WidgetWindow::render(k.kind, entry, Appearance::dark, 2);
        EXPECT_EQ(image.size(), k.pixels) << rawValue(k.kind);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corner is cut away";
        // Four pixels down in the middle of the top edge is far from the rounded corners, so the
        // background must be solid there.
        EXPECT_EQ(image.pixelColor(image.width() / 2, 4).alpha(), 255);
    }
    // The notice and the content are different pictures.
    QuorvelEntry late = entry;
    // Only the entry's date moves past the 600 s limit. The snapshot is the same, so a difference
    // in the picture comes from the date alone.
    late.date += 601;
    EXPECT_NE(WidgetWindow::render(WidgetKind::status, entry, Appearance::light, 1),
              WidgetWindow::render(WidgetKind::status, late, Appearance::light, 1));
}

// Tests that need a real session bus. On a shared one the signal would also reach a host that is
// already running there, so without the variable they are skipped.
class WidgetHostBus : public HostFixture {
protected:
    void SetUp() override
    {
        if (!std::getenv("QUORVEL_PRIVATE_BUS"))
            GTEST_SKIP() << "needs a private session bus; ctest runs it under dbus-run-session as "
                            "WidgetsHost.SessionBus";
    }

    // The app's side: its own connection to the bus, sending the reload signal.
    static void sendReload(int times = 1)
    {
        // A connection under its own name, apart from the sessionBus() the host listens on, so the
        // signal really passes through the bus.
        QDBusConnection app = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "app");
        for (int i = 0; i < times; ++i)
            app.send(QDBusMessage::createSignal("/app/quorvel/Widgets", "app.quorvel.Widgets", "ReloadAllTimelines"));
    }

    // Runs the event loop until the condition holds or the time is up, since bus signals and
    // timers are handled only there. The condition is asked once more at the end, so one met in
    // the last round still counts.
    static bool waitFor(const std::function<bool()>& done, int milliseconds = 5000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    }
};

TEST_F(WidgetHostBus, ReloadsOnTheAppsSignalOncePerBurst)
{
    WidgetHost host(environment());
    // The host has to listen before anything is sent, because the bus does not keep signals for
    // later subscribers.
    ASSERT_TRUE(host.listen(QDBusConnection::sessionBus()));
    host.start();
    // The shared folder is still empty, so the first load finds nothing and the snapshot seen
    // later must come from the signal.
    EXPECT_FALSE(host.shownEntry().snapshot);

    ASSERT_TRUE(snapshotAt(clock.now(), "Needs a look").write(home.path("shared")));
    sendReload();
    // One load from start() and one from the signal.
    ASSERT_TRUE(waitFor([&] { return host.reloadCount() == 2; }));
    ASSERT_TRUE(host.shownEntry().snapshot);
    EXPECT_EQ(host.shownEntry().snapshot->word, "Needs a look");
    EXPECT_EQ(host.window(WidgetKind::status)->entry(), host.shownEntry());

    sendReload(50);
    // The count was 2 before the burst, so 3 shows that it was answered at all, and the limit of 4
    // below allows one more load for signals that arrive during the first.
    ASSERT_TRUE(waitFor([&] { return host.reloadCount() >= 3; }));
    waitFor([] { return false; }, 500); // let any further reloads happen
    EXPECT_LE(host.reloadCount(), 4) << "a flood reads the folder once or twice, not fifty times";
}

} // namespace
} // namespace quorvel
