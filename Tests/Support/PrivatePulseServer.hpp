#pragma once
// A private PulseAudio server for tests: its own runtime folder and socket (so no other test or desktop
// session is touched), a null sink, and a paplay child playing silence whose stream the test can turn down.

#include "Platform/Process/ChildProcess.hpp"
#include "QuorvelCore/Devices/SoundReader.hpp"
#include "Support/TemporaryFolder.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvel::testing {

inline pid_t spawnQuietly(std::vector<std::string> arguments)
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

inline void endChild(pid_t child)
{
    if (child > 0) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
}

// What `pactl list sink-inputs` prints for the private server.
inline std::string sinkInputs()
{
    ChildProcess::Options options;
    options.path = "/usr/bin/pactl";
    options.arguments = {"list", "sink-inputs"};
    options.timeoutSeconds = 5;
    return ChildProcess::run(options).output;
}

// A private server: its own runtime folder and socket, so no other test or desktop session is touched.
struct PrivatePulseServer {
    PrivatePulseServer()
    {
        socket = folder.path("native");
        setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
        setenv("HOME", folder.path().c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        server = spawnQuietly({"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                        "-L", "module-null-sink sink_name=quorvel_test",
                        "-L", "module-native-protocol-unix socket=" + socket + " auth-anonymous=1"});
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    static bool available()
    {
        return access("/usr/bin/pulseaudio", X_OK) == 0 && access("/usr/bin/paplay", X_OK) == 0;
    }
    ~PrivatePulseServer()
    {
        endChild(player);
        endChild(server);
        unsetenv("PULSE_SERVER");
    }
    bool ready() const { return server > 0 && std::filesystem::exists(socket); }
    // Starts paplay and waits for its stream to show.
    bool play()
    {
        player = spawnQuietly({"/usr/bin/paplay", "--raw", "/dev/zero"});
        for (int i = 0; i < 100; ++i) {
            SoundState sound = SoundReader::read();
            for (const AudioProcess& process : sound.processes)
                if (process.pid == player)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    TemporaryFolder folder;
    std::string socket;
    pid_t server = -1;
    pid_t player = -1;
};

} // namespace quorvel::testing
