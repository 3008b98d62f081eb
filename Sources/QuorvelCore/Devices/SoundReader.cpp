/*
 * Translates one reading of the sound server into a SoundState and words the headline of what is
 * playing. state() looks up the default output and input by name, then folds the playback and
 * recording streams into one entry per process, from which the playing and listening lists are
 * filled. The two read() forms only fetch the server's state, and a server that gives none yields
 * a default SoundState.
 */
#include "QuorvelCore/Devices/SoundReader.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <unistd.h>

namespace quorvel {

namespace {

// The result points into the given vector, so it is valid only as long as that vector is
// unchanged.
const AudioDevice* named(const std::vector<AudioDevice>& devices, const std::optional<std::string>& name)
{
    if (!name)
        return nullptr;
    auto found =
        std::find_if(devices.begin(), devices.end(), [&](const AudioDevice& d) { return d.name == *name; });
    return found == devices.end() ? nullptr : &*found;
}

std::optional<std::string> displayName(const AudioDevice& device)
{
    if (!device.description.empty())
        return device.description;
    if (!device.name.empty())
        return device.name;
    return std::nullopt;
}

// stream.pid must be set. The reference lasts only until the next entry is added, since growing
// the vector can move the entries.
AudioProcess& processFor(std::vector<AudioProcess>& processes, const AudioStream& stream)
{
    auto found = std::find_if(processes.begin(), processes.end(),
                              [&](const AudioProcess& p) { return p.pid == *stream.pid; });
    if (found != processes.end())
        return *found;
    processes.push_back({stream.index, *stream.pid, false, false});
    return processes.back();
}

} // namespace

std::optional<double> SoundReader::volume(const std::optional<double>& mainVolume,
                                          const std::vector<double>& channels)
{
    std::optional<double> value = mainVolume;
    if (!value) {
        // Channels 0.5, 0.7 and 1.0 give 0.6, as only the first two count. Without channels the
        // answer is none, which stays distinct from a volume of 0.
        size_t count = std::min<size_t>(channels.size(), 2);
        if (count == 0)
            return std::nullopt;
        double sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum += channels[i];
        value = sum / static_cast<double>(count);
    }
    // A server can boost past its normal level; the figure is a share of the normal level.
    return std::clamp(*value, 0.0, 1.0);
}

SoundState SoundReader::state(const AudioServerState& server, pid_t ownPid)
{
    SoundState state;
    if (const AudioDevice* output = named(server.sinks, server.defaultSinkName)) {
        state.outputName = displayName(*output);
        state.volume = volume(std::nullopt, output->channelVolumes);
        state.isMuted = output->muted;
        state.outputUID = output->name;
        // The card is tested first because two empty optionals compare equal: without the test, a
        // cardless output would count every cardless microphone as its own.
        if (output->card)
            state.outputInputStreams = static_cast<int>(
                std::count_if(server.sources.begin(), server.sources.end(), [&](const AudioDevice& source) {
                    return !source.isMonitor && source.card == output->card;
                }));
    }
    // A monitor records what an output plays; a machine without a microphone has one as its default input.
    if (const AudioDevice* input = named(server.sources, server.defaultSourceName); input && !input->isMonitor)
        state.inputName = displayName(*input);

    // knowsPrograms stays false here, which tells unread streams apart from a machine where
    // nothing plays.
    if (!server.streamsRead)
        return state;
    state.knowsPrograms = true;
    // A program is one entry however many streams it has open; it plays when any playback stream is moving.
    auto take = [&](const std::vector<AudioStream>& streams, bool playback) {
        for (const auto& stream : streams) {
            if (!stream.pid || *stream.pid <= 0 || *stream.pid == ownPid)
                continue;
            AudioProcess& process = processFor(state.processes, stream);
            // Flags are only ever raised, so one moving stream outweighs any corked ones. A
            // program with corked streams alone is still in processes but in neither list.
            if (!stream.corked)
                (playback ? process.isPlaying : process.isListening) = true;
        }
    };
    // Playback goes first, so a program that both plays and records keeps the id of a playback
    // stream, the id VolumeMixer passes on when it makes a tap.
    take(server.playbackStreams, true);
    take(server.recordingStreams, false);
    for (const auto& process : state.processes) {
        if (process.isPlaying)
            state.playing.push_back(process.pid);
        if (process.isListening)
            state.listening.push_back(process.pid);
    }
    return state;
}

SoundState SoundReader::read(const AudioServer& server, pid_t ownPid)
{
    auto found = server.read();
    return found ? state(*found, ownPid) : SoundState();
}

SoundState SoundReader::read()
{
    return read(*makePulseAudioServer(), getpid());
}

std::string SoundReader::headline(const std::vector<std::string>& playing, bool muted)
{
    switch (playing.size()) {
    case 0:
        return tr("Nothing is playing sound.");
    case 1:
        return muted ? trf("%@ is playing sound, but your Mac is muted.", playing[0])
                     : trf("%@ is playing sound.", playing[0]);
    case 2:
        return muted ? trf("%@ and %@ are playing sound, but your Mac is muted.", playing[0], playing[1])
                     : trf("%@ and %@ are playing sound.", playing[0], playing[1]);
    default: {
        // Five programs give two names and "3 more".
        long long more = static_cast<long long>(playing.size()) - 2;
        return muted ? trf("%@, %@ and %lld more are playing sound, but your Mac is muted.", playing[0],
                           playing[1], more)
                     : trf("%@, %@ and %lld more are playing sound.", playing[0], playing[1], more);
    }
    }
}

} // namespace quorvel
