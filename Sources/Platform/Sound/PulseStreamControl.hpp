#pragma once
// The volume and mute of playback streams (sink inputs) on the session's sound server, over the PulseAudio
// protocol (PipeWire serves it too). Each call opens its own connection, waits at most its timeout, and
// blocks the calling thread meanwhile.

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvel {

struct PlaybackStreamVolume {
    std::uint32_t index = 0;
    std::optional<std::int32_t> pid;
    // Raw volume per channel, where PA_VOLUME_NORM (65536) is the stream's normal level.
    std::vector<std::uint32_t> channels;
    bool muted = false;

    friend bool operator==(const PlaybackStreamVolume&, const PlaybackStreamVolume&) = default;
};

class PulseStreamControl {
public:
    explicit PulseStreamControl(double timeoutSeconds = 1.0) : timeoutSeconds_(timeoutSeconds) {}

    // Every playback stream now; absent when no server answers.
    std::optional<std::vector<PlaybackStreamVolume>> list() const;
    // Sets one stream's channel volumes (as many as it has) and mute; false when the server refused.
    bool set(std::uint32_t index, const std::vector<std::uint32_t>& channels, bool muted) const;

    static constexpr std::uint32_t normalVolume = 65536;

private:
    double timeoutSeconds_;
};

} // namespace quorvel
