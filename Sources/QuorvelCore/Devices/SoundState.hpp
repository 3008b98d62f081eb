#pragma once
// The state of sound at one moment: the default output and input, and the programs playing or listening.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// One program the sound server knows, with whether it plays sound or listens to a microphone.
struct AudioProcess {
    // The server's id of the program's first stream.
    std::uint32_t object = 0;
    std::int32_t pid = 0;
    bool isPlaying = false;
    bool isListening = false;

    friend bool operator==(const AudioProcess&, const AudioProcess&) = default;
};

struct SoundState {
    std::optional<std::string> outputName;
    // Output volume, 0 to 1.
    std::optional<double> volume;
    // None when the output has no mute switch or it cannot be read; callers treat none as not muted.
    std::optional<bool> isMuted;
    std::optional<std::string> inputName;
    std::vector<std::int32_t> playing;
    std::vector<std::int32_t> listening;
    // The per-program lists were read.
    bool knowsPrograms = false;
    std::vector<AudioProcess> processes;
    // The server's unique name of the default output.
    std::optional<std::string> outputUID;
    // Microphones on the same card as the default output (a headset's microphone).
    int outputInputStreams = 0;

    friend bool operator==(const SoundState&, const SoundState&) = default;
};

} // namespace quorvel
