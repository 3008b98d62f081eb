#pragma once
// What the sound server knows at one moment: its devices (sinks play, sources record), the default of each,
// and the streams programs have open on them. Volumes are fractions where 1 is the device's normal level.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct AudioDevice {
    std::uint32_t index = 0;
    // The server's unique name of the device (e.g. "alsa_output.pci-0000_00_1f.3.analog-stereo").
    std::string name;
    // The human name ("Built-in Audio Analog Stereo").
    std::string description;
    // Identity of the sound card the device belongs to, when known (its ALSA card number or Bluetooth
    // address, else the server's card index): a sink and a source with the same card are one piece of
    // hardware.
    std::optional<std::string> card;
    // One volume per channel, in channel order.
    std::vector<double> channelVolumes;
    std::optional<bool> muted;
    // A source that records what a sink plays, not a microphone.
    bool isMonitor = false;

    friend bool operator==(const AudioDevice&, const AudioDevice&) = default;
};

struct AudioStream {
    std::uint32_t index = 0;
    // The process that opened it, when the client told the server.
    std::optional<std::int32_t> pid;
    // Paused: open but not moving sound.
    bool corked = false;

    friend bool operator==(const AudioStream&, const AudioStream&) = default;
};

struct AudioServerState {
    std::optional<std::string> defaultSinkName;
    std::optional<std::string> defaultSourceName;
    std::vector<AudioDevice> sinks;
    std::vector<AudioDevice> sources;
    // Playback streams (sink inputs) and recording streams (source outputs).
    std::vector<AudioStream> playbackStreams;
    std::vector<AudioStream> recordingStreams;
    // Both stream lists were read.
    bool streamsRead = false;

    friend bool operator==(const AudioServerState&, const AudioServerState&) = default;
};

class AudioServer {
public:
    virtual ~AudioServer() = default;
    // The server's state now; absent when no server answers.
    virtual std::optional<AudioServerState> read() const = 0;
};

// The session's sound server over the PulseAudio protocol, waiting at most `timeoutSeconds` for it.
std::unique_ptr<AudioServer> makePulseAudioServer(double timeoutSeconds = 2.0);

// A fixture: the object `pactl --format=json list` prints ("sinks", "sources", "sink_inputs",
// "source_outputs") with the default names of `pactl --format=json info` ("default_sink_name",
// "default_source_name") added at the top level.
std::unique_ptr<AudioServer> makeFixtureAudioServer(const std::string& path);
std::optional<AudioServerState> parsePactlJson(std::string_view text);

// The card identity in a device's properties: "alsa.card", "api.alsa.card", "api.bluez5.address" or
// "device.string", the first that is present and not empty.
template <class Lookup> std::optional<std::string> cardIdentity(const Lookup& property)
{
    for (const char* key : {"alsa.card", "api.alsa.card", "api.bluez5.address", "device.string"})
        if (auto value = property(key); value && !value->empty())
            return std::string(key) + "=" + *value;
    return std::nullopt;
}

} // namespace quorvel
