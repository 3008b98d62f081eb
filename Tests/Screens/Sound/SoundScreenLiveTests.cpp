// The Sound screen against a real sound server: a private PulseAudio server with a paplay child, the real
// sound reader and stream control, and the screen's own slider dragged with the mouse.

#include "Platform/Dispatch/ManualMainExecutor.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Screens/Sound/AppVolumeList.hpp"
#include "QuorvelApp/Screens/Sound/SoundScreen.hpp"
#include "QuorvelApp/Screens/Sound/VolumeSlider.hpp"
#include "QuorvelCore/Devices/AppVolume/PulseAppVolumeTap.hpp"
#include "QuorvelCore/Devices/AppVolume/VolumeMixer.hpp"

#include "Support/PrivatePulseServer.hpp"
#include "Support/TemporaryFolder.hpp"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

void mouse(QWidget* widget, QEvent::Type type, double x)
{
    const QPointF at(x, widget->height() / 2.0);
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(SoundScreenLive, DraggingAPlayersSliderTurnsItsStreamDownOnTheServer)
{
    if (!testing::PrivatePulseServer::available())
        GTEST_SKIP() << "needs pulseaudio and paplay";
    testing::PrivatePulseServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(server.play());

    testing::TemporaryFolder folder;
    SettingsStore settings(folder.path("settings.json"));
    settings.set(VolumeMixer::switchKey, true);
    ManualMainExecutor main;
    PulseAppVolumeTapMaker taps;
    AppServices services;
    services.settings = &settings;
    services.main = &main;
    services.readSound = [] { return SoundReader::read(); };
    services.volumeTaps = &taps;
    AppModel model(services);
    // paplay as the sampler groups it: a program of its own.
    AppGroup player;
    player.id = "exe:/usr/bin/pacat";
    player.name = "pacat";
    player.kind = AppGroup::Kind::unknown;
    ProcessSample process;
    process.pid = server.player;
    process.name = "pacat";
    player.processes = {process};
    AppModel::PublishedState published;
    published.snapshot.apps = {player};
    model.loadPublishedState(std::move(published));

    SoundScreen screen(model);
    screen.resize(1000, 1200);
    screen.show();
    main.runPending();
    QApplication::processEvents();
    EXPECT_EQ(screen.header()->content().title, "pacat is playing sound.");
    VolumeSlider* slider = screen.volumeList()->slider(player.id);
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(slider->isVisible());

    // From the knob at 100 % down to half, in steps, as a hand would.
    const double half = VolumeSlider::knobSize / 2.0 + 0.5 * (slider->width() - VolumeSlider::knobSize);
    mouse(slider, QEvent::MouseButtonPress, slider->knobCentre());
    for (double x = slider->knobCentre(); x > half; x -= 10)
        mouse(slider, QEvent::MouseMove, x);
    mouse(slider, QEvent::MouseMove, half);
    mouse(slider, QEvent::MouseButtonRelease, half);
    for (int round = 0; round < 3; ++round)
        main.runPending();
    PulseAppVolumeTap::settle();
    const std::string turnedDown = testing::sinkInputs();
    EXPECT_NE(turnedDown.find("/  50%"), std::string::npos) << turnedDown; // the server reads the slider's half
}

} // namespace
} // namespace quorvel
