#include "QuorvelCore/Devices/AppVolume/PulseAppVolumeTap.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel {

std::unique_ptr<PulseAppVolumeTap> PulseAppVolumeTap::make(const std::vector<std::uint32_t>& processes,
                                                           const std::string& outputUID, float gain,
                                                           AppVolumeTap::Failure& failure, PulseStreamControl control)
{
    if (processes.empty()) {
        failure = {AppVolumeTap::Failure::Kind::noProcesses, 0};
        return nullptr;
    }
    std::optional<std::vector<PlaybackStreamVolume>> streams = control.list();
    if (!streams) {
        failure = {AppVolumeTap::Failure::Kind::tap, 0};
        return nullptr;
    }
    std::unique_ptr<PulseAppVolumeTap> tap(new PulseAppVolumeTap(processes, outputUID, control));
    for (const PlaybackStreamVolume& stream : *streams)
        if (stream.pid && std::find(processes.begin(), processes.end(), stream.index) != processes.end())
            tap->pids_.push_back(*stream.pid);
    if (tap->pids_.empty()) {
        failure = {AppVolumeTap::Failure::Kind::tap, 0};
        return nullptr;
    }
    if (!tap->applyGain(gain)) {
        tap->stop();
        failure = {AppVolumeTap::Failure::Kind::start, 0};
        return nullptr;
    }
    return tap;
}

PulseAppVolumeTap::~PulseAppVolumeTap()
{
    stop();
}

bool PulseAppVolumeTap::applyGain(float gain)
{
    gain_ = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
    std::optional<std::vector<PlaybackStreamVolume>> streams = control_.list();
    if (!streams)
        return false;
    const auto raw = static_cast<std::uint32_t>(std::lround(double(gain_) * PulseStreamControl::normalVolume));
    const bool muted = gain_ == 0;
    bool applied = true;
    for (const PlaybackStreamVolume& stream : *streams) {
        if (!stream.pid || std::find(pids_.begin(), pids_.end(), *stream.pid) == pids_.end())
            continue;
        // New streams of the app are taken over too; the volume they had is what comes back at the end.
        saved_.emplace(stream.index, stream);
        std::vector<std::uint32_t> channels(stream.channels.size(), raw);
        applied = control_.set(stream.index, channels, muted) && applied;
    }
    // Heard: the server reports the tapped streams at the volume asked for.
    if (std::optional<std::vector<PlaybackStreamVolume>> after = control_.list()) {
        bool matches = !saved_.empty();
        for (const PlaybackStreamVolume& stream : *after) {
            if (!saved_.count(stream.index))
                continue;
            for (std::uint32_t channel : stream.channels)
                matches = matches && (channel + 1 >= raw && channel <= raw + 1);
            matches = matches && stream.muted == muted;
        }
        heard_ = heard_ || (applied && matches);
    }
    return applied;
}

void PulseAppVolumeTap::setGain(float gain)
{
    if (!stopped_)
        applyGain(gain);
}

void PulseAppVolumeTap::stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    std::optional<std::vector<PlaybackStreamVolume>> streams = control_.list();
    if (!streams)
        return;
    for (const PlaybackStreamVolume& stream : *streams)
        if (auto saved = saved_.find(stream.index); saved != saved_.end())
            control_.set(stream.index, saved->second.channels, saved->second.muted);
    saved_.clear();
}

} // namespace quorvel
