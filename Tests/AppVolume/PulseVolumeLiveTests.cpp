// Per-app volume on a real sound server: a private PulseAudio with a null sink in a temporary runtime folder,
// a paplay child playing silence, and the mixer turning that child's app down through per-stream volume.

#include "QuorvelCore/Devices/AppVolume/PulseAppVolumeTap.hpp"
#include "QuorvelCore/Devices/AppVolume/VolumeMixer.hpp"
#include "QuorvelCore/Devices/SoundReader.hpp"
#include "Platform/Dispatch/ManualMainExecutor.hpp"

#include "Support/PrivatePulseServer.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quorvel;

TEST(PulseVolumeLive, TheMixerTurnsAnAppDownToAQuarterAndGivesItsVolumeBack)
{
    if (!quorvel::testing::PrivatePulseServer::available())
        GTEST_SKIP() << "needs pulseaudio and paplay";
    quorvel::testing::PrivatePulseServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(server.play());

    AppGroup player;
    player.id = "exe:/usr/bin/paplay";
    player.name = "paplay";
    ProcessSample process;
    process.pid = server.player;
    player.processes = {process};

    quorvel::testing::TemporaryFolder settingsFolder;
    SettingsStore settings(settingsFolder.path("settings.json"));
    settings.set(VolumeMixer::switchKey, true);
    ManualMainExecutor main;
    PulseAppVolumeTapMaker maker;
    VolumeMixer::Environment environment;
    environment.defaults = &settings;
    environment.main = &main;
    environment.after = [](double, std::function<void()>) {};
    environment.background = [](std::function<void()> work) { work(); };
    environment.readSound = [] { return SoundReader::read(); };
    environment.apps = [&] { return std::vector<AppGroup>{player}; };
    environment.taps = &maker;
    environment.ownPid = getpid();
    VolumeMixer mixer(std::move(environment));

    mixer.setLevel(0.5, player.id);
    main.runPending(); // the pass: the sound state read (inline here) is applied on the main thread
    ASSERT_TRUE(mixer.hasTap(player.id)) << mixer.problem().value_or("");
    EXPECT_TRUE(mixer.tap(player.id)->hasHeardSound());
    std::string turnedDown = quorvel::testing::sinkInputs();
    EXPECT_NE(turnedDown.find("/  25%"), std::string::npos) << turnedDown;

    mixer.turnOff();
    std::string restored = quorvel::testing::sinkInputs();
    EXPECT_NE(restored.find("/ 100%"), std::string::npos) << restored;
    EXPECT_EQ(restored.find("/  25%"), std::string::npos) << restored;
}
