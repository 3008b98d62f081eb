#pragma once
// Reads the state of sound from the sound server and writes the headline of the sound screen. read() blocks
// on the server (bounded by its timeout); callers run it off the main thread.

#include "Platform/Sound/AudioServer.hpp"
#include "QuorvelCore/Devices/SoundState.hpp"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorvel {

class SoundReader {
public:
    // The session's sound server now; SoundState() when none answers.
    static SoundState read();
    // `ownPid`: this program's process, never listed among the audio processes.
    static SoundState read(const AudioServer& server, pid_t ownPid);
    static SoundState state(const AudioServerState& server, pid_t ownPid);

    // The device's volume: its main volume when it has one, else the mean of its first two channels.
    static std::optional<double> volume(const std::optional<double>& mainVolume,
                                        const std::vector<double>& channels);

    // One sentence naming what plays sound, with the muted tail when the output is muted.
    static std::string headline(const std::vector<std::string>& playing, bool muted);
};

} // namespace quorvel
