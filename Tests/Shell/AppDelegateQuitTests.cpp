// The application delegate's quit against a real sound server: an app turned down through per-app volume
// plays at its own volume again once Quorvel has quit.

#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Shell/AppDelegate.hpp"
#include "QuorvelCore/Devices/AppVolume/VolumeMixer.hpp"

#include "Support/PrivatePulseServer.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>

using namespace quorvel;
using quorvel::testing::PrivatePulseServer;

namespace {

// The group of the newest update that holds `pid`, waiting up to a minute (the whole suite may be running)
// for the sampler to see it.
std::string groupHolding(AppModel& model, pid_t pid)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (const Sampler::Update* latest = model.latest())
            for (const AppGroup& group : latest->snapshot.apps)
                for (const ProcessSample& process : group.processes)
                    if (process.pid == pid)
                        return group.id;
    }
    return {};
}

} // namespace

TEST(AppDelegateQuit, AnAppTurnedDownPlaysAtItsOwnVolumeAfterQuorvelQuits)
{
    if (!PrivatePulseServer::available())
        GTEST_SKIP() << "needs pulseaudio and paplay";
    PrivatePulseServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(server.play());
    // Settings and history in a temporary home; no session bus, so no bus name is taken.
    quorvel::testing::TemporaryFolder home;
    setenv("XDG_CONFIG_HOME", home.path("config").c_str(), 1);
    setenv("XDG_DATA_HOME", home.path("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", home.path("cache").c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");

    int argc = 3;
    char name[] = "Quorvel", key[] = "-qv.onboarding", value[] = "done";
    char* argv[] = {name, key, value, nullptr};
    QApplication application(argc, argv);
    SettingsStore::standard().set(VolumeMixer::switchKey, true);
    {
        AppDelegate delegate(argc, argv);
        delegate.applicationDidFinishLaunching();
        const std::string player = groupHolding(delegate.model(), server.player);
        ASSERT_FALSE(player.empty());

        VolumeMixer& mixer = delegate.model().volume();
        mixer.setLevel(0.5, player);
        // The pass reads the server off the main thread and comes back through the event loop.
        for (int i = 0; i < 500 && !mixer.hasTap(player); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(mixer.hasTap(player)) << mixer.problem().value_or("");
        const std::string turnedDown = quorvel::testing::sinkInputs();
        EXPECT_NE(turnedDown.find("/  50%"), std::string::npos) << turnedDown;

        delegate.applicationWillTerminate();
        const std::string restored = quorvel::testing::sinkInputs();
        EXPECT_NE(restored.find("/ 100%"), std::string::npos) << restored;
        EXPECT_EQ(restored.find("/  50%"), std::string::npos) << restored;
    }
}
