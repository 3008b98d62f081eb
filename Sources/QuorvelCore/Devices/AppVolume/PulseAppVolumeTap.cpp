#include "QuorvelCore/Devices/AppVolume/PulseAppVolumeTap.hpp"

#include "Platform/Dispatch/SerialQueue.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// One worker for every tap: gains reach the server in the order they were asked for.
SerialQueue& worker()
{
    static SerialQueue queue("app.quorvel.volume", SerialQueue::Priority::utility);
    return queue;
}

} // namespace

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
            tap->streams_->pids.push_back(*stream.pid);
    if (tap->streams_->pids.empty()) {
        failure = {AppVolumeTap::Failure::Kind::tap, 0};
        return nullptr;
    }
    // The tap is not shared with the worker yet, so its first gain is applied here.
    if (!tap->streams_->apply(gain)) {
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

double PulseAppVolumeTap::serverLevel(float gain)
{
    // The gain is the slider's level squared (a power factor); the server's own scale is already perceptual,
    // so it takes the level itself back and any other mixer reads the percentage the slider shows.
    return std::isfinite(gain) && gain > 0 ? std::sqrt(std::min(double(gain), 1.0)) : 0.0;
}

bool PulseAppVolumeTap::Streams::apply(float gain)
{
    gain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
    std::optional<std::vector<PlaybackStreamVolume>> streams = control.list();
    if (!streams)
        return false;
    const auto raw = static_cast<std::uint32_t>(std::lround(serverLevel(gain) * PulseStreamControl::normalVolume));
    const bool muted = gain == 0;
    bool applied = true;
    for (const PlaybackStreamVolume& stream : *streams) {
        if (!stream.pid || std::find(pids.begin(), pids.end(), *stream.pid) == pids.end())
            continue;
        // New streams of the app are taken over too; the volume they had is what comes back at the end.
        saved.emplace(stream.index, stream);
        std::vector<std::uint32_t> channels(stream.channels.size(), raw);
        applied = control.set(stream.index, channels, muted) && applied;
    }
    // Heard: the server reports the tapped streams at the volume asked for.
    if (std::optional<std::vector<PlaybackStreamVolume>> after = control.list()) {
        bool matches = !saved.empty();
        for (const PlaybackStreamVolume& stream : *after) {
            if (!saved.count(stream.index))
                continue;
            for (std::uint32_t channel : stream.channels)
                matches = matches && (channel + 1 >= raw && channel <= raw + 1);
            matches = matches && stream.muted == muted;
        }
        if (applied && matches)
            heard = true;
    }
    return applied;
}

void PulseAppVolumeTap::Streams::restore()
{
    std::optional<std::vector<PlaybackStreamVolume>> streams = control.list();
    if (!streams)
        return;
    for (const PlaybackStreamVolume& stream : *streams)
        if (auto found = saved.find(stream.index); found != saved.end())
            control.set(stream.index, found->second.channels, found->second.muted);
    saved.clear();
}

void PulseAppVolumeTap::setGain(float gain)
{
    if (stopped_)
        return;
    streams_->wanted = gain;
    // A job already waiting picks up this gain; at most one waits per tap.
    if (streams_->queued.exchange(true))
        return;
    worker().async([streams = streams_] {
        streams->queued = false;
        if (!streams->stopped)
            streams->apply(streams->wanted.load());
    });
}

void PulseAppVolumeTap::stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    std::shared_ptr<Streams> streams = streams_;
    worker().async([streams] {
        streams->stopped = true;
        streams->restore();
    });
    // The streams are back at their own volume before this returns.
    worker().drain();
}

void PulseAppVolumeTap::settle()
{
    worker().drain();
}

} // namespace quorvel
