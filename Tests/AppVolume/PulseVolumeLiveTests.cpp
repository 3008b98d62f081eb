// Per-app volume on a real sound server: a private PulseAudio with a null sink in a temporary runtime folder,
// a paplay child playing silence, and the mixer turning that child's app down through per-stream volume.

#include "Platform/Process/ChildProcess.hpp"
#include "QuorvelCore/Devices/AppVolume/PulseAppVolumeTap.hpp"
#include "QuorvelCore/Devices/AppVolume/VolumeMixer.hpp"
#include "QuorvelCore/Devices/SoundReader.hpp"
#include "Platform/Dispatch/ManualMainExecutor.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace quorvel;

namespace {

pid_t spawn(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

void end(pid_t child)
{
    if (child > 0) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
}

std::string sinkInputs()
{
    ChildProcess::Options options;
    options.path = "/usr/bin/pactl";
    options.arguments = {"list", "sink-inputs"};
    options.timeoutSeconds = 5;
    return ChildProcess::run(options).output;
}

// A private server: its own runtime folder and socket, so no other test or desktop session is touched.
struct PrivateServer {
    PrivateServer()
    {
        socket = folder.path("native");
        setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
        setenv("HOME", folder.path().c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        server = spawn({"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                        "-L", "module-null-sink sink_name=quorvel_test",
                        "-L", "module-native-protocol-unix socket=" + socket + " auth-anonymous=1"});
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~PrivateServer()
    {
        end(player);
        end(server);
        unsetenv("PULSE_SERVER");
    }
    bool ready() const { return server > 0 && std::filesystem::exists(socket); }
    // Starts paplay and waits for its stream to show.
    bool play()
    {
        player = spawn({"/usr/bin/paplay", "--raw", "/dev/zero"});
        for (int i = 0; i < 100; ++i) {
            SoundState sound = SoundReader::read();
            for (const AudioProcess& process : sound.processes)
                if (process.pid == player)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    quorvel::testing::TemporaryFolder folder;
    std::string socket;
    pid_t server = -1;
    pid_t player = -1;
};

} // namespace

TEST(PulseVolumeLive, TheMixerTurnsAnAppDownToAQuarterAndGivesItsVolumeBack)
{
    if (access("/usr/bin/pulseaudio", X_OK) != 0 || access("/usr/bin/paplay", X_OK) != 0)
        GTEST_SKIP() << "needs pulseaudio and paplay";
    PrivateServer server;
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
    ASSERT_TRUE(mixer.hasTap(player.id)) << mixer.problem().value_or("");
    EXPECT_TRUE(mixer.tap(player.id)->hasHeardSound());
    std::string turnedDown = sinkInputs();
    EXPECT_NE(turnedDown.find("/  25%"), std::string::npos) << turnedDown;

    mixer.turnOff();
    std::string restored = sinkInputs();
    EXPECT_NE(restored.find("/ 100%"), std::string::npos) << restored;
    EXPECT_EQ(restored.find("/  25%"), std::string::npos) << restored;
}
