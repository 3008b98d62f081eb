// Per-app volume on a real sound server: a private PulseAudio with a null sink in a temporary runtime folder,
// a paplay child playing silence, and the mixer turning that child's app down through per-stream volume.

#include "QuorvelCore/Devices/AppVolume/PulseAppVolumeTap.hpp"
#include "QuorvelCore/Devices/AppVolume/VolumeMixer.hpp"
#include "QuorvelCore/Devices/SoundReader.hpp"
#include "Platform/Dispatch/ManualMainExecutor.hpp"

#include "Support/PrivatePulseServer.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

using namespace quorvel;

TEST(PulseVolumeLive, TheServerReadsTheSlidersPercentageAndGivesTheVolumeBack)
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

    mixer.setLevel(0.47, player.id);
    main.runPending(); // the pass: the sound state read (inline here) is applied on the main thread
    ASSERT_TRUE(mixer.hasTap(player.id)) << mixer.problem().value_or("");
    EXPECT_TRUE(mixer.tap(player.id)->hasHeardSound());
    // pactl prints "<raw> /  47% / -19.68 dB" per channel: the server's percentage is the slider's.
    std::string turnedDown = quorvel::testing::sinkInputs();
    EXPECT_NE(turnedDown.find("/  47%"), std::string::npos) << turnedDown;
    EXPECT_NE(turnedDown.find("Mute: no"), std::string::npos) << turnedDown;

    mixer.setLevel(0, player.id);
    main.runPending();
    PulseAppVolumeTap::settle();
    std::string silent = quorvel::testing::sinkInputs();
    EXPECT_NE(silent.find("Mute: yes"), std::string::npos) << silent;

    mixer.turnOff();
    std::string restored = quorvel::testing::sinkInputs();
    EXPECT_NE(restored.find("/ 100%"), std::string::npos) << restored;
    EXPECT_NE(restored.find("Mute: no"), std::string::npos) << restored;
    EXPECT_EQ(restored.find("/  47%"), std::string::npos) << restored;
}

TEST(PulseAppVolumeTap, TheServerTakesTheLevelTheGainWasSquaredFrom)
{
    for (double level : {0.0, 0.01, 0.25, 0.47, 0.5, 0.9, 1.0})
        EXPECT_NEAR(PulseAppVolumeTap::serverLevel(AppVolumeSetting(level, false).gain()), level, 1e-6) << level;
    EXPECT_EQ(PulseAppVolumeTap::serverLevel(AppVolumeSetting(0.5, true).gain()), 0);
    EXPECT_EQ(PulseAppVolumeTap::serverLevel(std::nanf("")), 0);
    EXPECT_EQ(PulseAppVolumeTap::serverLevel(4), 1);
}
