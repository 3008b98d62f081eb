// The PulseAudio backend against a real server: a private pulseaudio with a null sink, started for the test,
// and pacat children that play and record. Skipped where pulseaudio is not installed.

#include "QuorvelCore/Devices/SoundReader.hpp"
#include "Support/PrivatePulseServer.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quorvel {
namespace {

// Asks until `done` holds or five seconds pass: the server and the players start at their own pace.
template <class Done> SoundState readUntil(const AudioServer& server, Done done)
{
    SoundState state;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
        state = SoundReader::read(server, getpid());
        if (done(state))
            break;
    }
    return state;
}

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    void set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first, it->second->c_str(), 1);
            else
                unsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

bool contains(const std::vector<std::int32_t>& pids, pid_t pid)
{
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

TEST(PulseAudioServer, ReadsARealServer)
{
    if (access("/usr/bin/pulseaudio", X_OK) != 0 || access("/usr/bin/pacat", X_OK) != 0)
        GTEST_SKIP() << "pulseaudio is not installed";
    testing::TemporaryFolder folder;
    const std::string socket = folder.path() + "/native";
    ScopedEnvironment environment;
    environment.set("HOME", folder.path());
    environment.set("XDG_RUNTIME_DIR", folder.path());
    environment.set("PULSE_SERVER", "unix:" + socket);
    pid_t daemon = testing::spawnQuietly(
        {"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
         "--disable-shm=yes", "--load=module-native-protocol-unix socket=" + socket + " auth-anonymous=1",
         "--load=module-null-sink sink_name=quorvel_test sink_properties=device.description=Quorvel_Test"});
    ASSERT_GT(daemon, 0);
    auto server = makePulseAudioServer(2.0);
    SoundState idle = readUntil(*server, [](const SoundState& s) { return s.outputName.has_value(); });
    EXPECT_EQ(idle.outputName, "Quorvel_Test");
    EXPECT_EQ(idle.outputUID, "quorvel_test");
    EXPECT_EQ(idle.volume, 1.0);
    EXPECT_EQ(idle.isMuted, false);
    // The null sink's monitor is the server's default input here, and a monitor is not a microphone.
    EXPECT_EQ(idle.inputName, std::nullopt);
    EXPECT_TRUE(idle.knowsPrograms);

    pid_t player = testing::spawnQuietly({"/usr/bin/pacat", "--playback", "--raw", "/dev/zero"});
    pid_t recorder = testing::spawnQuietly({"/usr/bin/pacat", "--record", "--raw"});
    pid_t setter = testing::spawnQuietly({"/usr/bin/pactl", "set-sink-volume", "quorvel_test", "40%", "60%"});
    waitpid(setter, nullptr, 0);
    SoundState busy = readUntil(*server, [&](const SoundState& s) {
        return contains(s.playing, player) && contains(s.listening, recorder);
    });
    EXPECT_TRUE(contains(busy.playing, player));
    EXPECT_TRUE(contains(busy.listening, recorder));
    ASSERT_TRUE(busy.volume);
    EXPECT_NEAR(*busy.volume, 0.5, 0.001); // the mean of the two channels

    testing::endChild(player);
    testing::endChild(recorder);
    testing::endChild(daemon);
    EXPECT_EQ(SoundReader::read(*server, getpid()), SoundState()); // no server: the empty state
}

} // namespace
} // namespace quorvel
