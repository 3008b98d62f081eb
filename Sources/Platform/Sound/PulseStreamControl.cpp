/*
 * Lists playback streams and sets their volume and mute, with a new Session for each call. The
 * Session connects in its constructor, and list() and set() check ready() before they use its
 * context. They then start asynchronous operations and call runUntil, which steps the main loop on
 * the calling thread while callbacks fill a local Listing or Result.
 */
#include "Platform/Sound/PulseStreamControl.hpp"

#include "Platform/Sound/PulseLibrary.hpp"

#include <chrono>
#include <cstdlib>
#include <functional>

namespace quorvel {
namespace {

// One connection driven on the calling thread until `done` or the deadline.
class Session {
public:
    // The deadline is fixed before connecting and covers the whole session: with a timeout of 1.0
    // s, a connection that takes 0.3 s leaves 0.7 s for the operations.
    explicit Session(double timeoutSeconds)
        : deadline_(std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(timeoutSeconds)))
    {
        if (!pulse)
            return;
        loop_ = pulse->pa_mainloop_new();
        if (loop_)
            context_ = pulse->pa_context_new(pulse->pa_mainloop_get_api(loop_), "Quorvel");
        if (context_ && pulse->pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0)
            ready_ = runUntil([this] { return pulse->pa_context_get_state(context_) == PA_CONTEXT_READY; });
    }
    // Both pointers stay null when the library did not load, so `pulse` is not used then. The
    // context goes before the loop it works through.
    ~Session()
    {
        if (context_) {
            pulse->pa_context_disconnect(context_);
            pulse->pa_context_unref(context_);
        }
        if (loop_)
            pulse->pa_mainloop_free(loop_);
    }
    bool ready() const { return ready_; }
    pa_context* context() const { return context_; }

    // Tests `done` before the deadline, so a condition that already holds succeeds even when time
    // is up. A broken connection, a loop error or the deadline gives false.
    bool runUntil(const std::function<bool()>& done)
    {
        while (!done()) {
            if (context_ && !PA_CONTEXT_IS_GOOD(pulse->pa_context_get_state(context_)))
                return false;
            if (std::chrono::steady_clock::now() >= deadline_ || pulse->pa_mainloop_prepare(loop_, 50'000) < 0 ||
                pulse->pa_mainloop_poll(loop_) < 0 || pulse->pa_mainloop_dispatch(loop_) < 0)
                return false;
        }
        return true;
    }

private:
    const PulseLibrary* pulse = PulseLibrary::shared();
    std::chrono::steady_clock::time_point deadline_;
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool ready_ = false;
};

struct Listing {
    std::vector<PlaybackStreamVolume> streams;
    bool done = false;
    bool failed = false;
};

void onStream(pa_context*, const pa_sink_input_info* info, int eol, void* data)
{
    const PulseLibrary* pulse = PulseLibrary::shared(); // loaded: the server is calling back
    auto* listing = static_cast<Listing*>(data);
    // The closing call carries no stream, so it must return before `info` is read.
    if (eol) {
        listing->failed = eol < 0;
        listing->done = true;
        return;
    }
    PlaybackStreamVolume stream;
    stream.index = info->index;
    const char* pid = info->proplist ? pulse->pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
    if (pid && *pid) {
        char* end = nullptr;
        long value = std::strtol(pid, &end, 10);
        // A process id that is not a whole positive 32-bit number leaves `pid` absent, but the
        // stream is still listed.
        if (*end == '\0' && value > 0 && value <= INT32_MAX)
            stream.pid = static_cast<std::int32_t>(value);
    }
    // Raw values are kept instead of fractions, so they can be handed back to set() without
    // rounding.
    for (uint8_t i = 0; i < info->volume.channels; ++i)
        stream.channels.push_back(info->volume.values[i]);
    stream.muted = info->mute != 0;
    listing->streams.push_back(std::move(stream));
}

struct Result {
    int pending = 0;
    bool ok = true;
};

void onSuccess(pa_context*, int success, void* data)
{
    auto* result = static_cast<Result*>(data);
    // One refusal sticks: a later success cannot turn `ok` back to true.
    result->ok = result->ok && success != 0;
    result->pending--;
}

} // namespace

std::optional<std::vector<PlaybackStreamVolume>> PulseStreamControl::list() const
{
    Session session(timeoutSeconds_);
    if (!session.ready())
        return std::nullopt;
    const PulseLibrary* pulse = PulseLibrary::shared(); // loaded: the session is ready
    Listing listing;
    pa_operation* operation = pulse->pa_context_get_sink_input_info_list(session.context(), onStream, &listing);
    if (!operation)
        return std::nullopt;
    pulse->pa_operation_unref(operation);
    if (!session.runUntil([&] { return listing.done; }) || listing.failed)
        return std::nullopt;
    return listing.streams;
}

bool PulseStreamControl::set(std::uint32_t index, const std::vector<std::uint32_t>& channels, bool muted) const
{
    // pa_cvolume has a fixed array of PA_CHANNELS_MAX values, so this check keeps the loop below
    // within it and the channel count within its 8-bit field.
    if (channels.empty() || channels.size() > PA_CHANNELS_MAX)
        return false;
    Session session(timeoutSeconds_);
    if (!session.ready())
        return false;
    const PulseLibrary* pulse = PulseLibrary::shared(); // loaded: the session is ready
    pa_cvolume volume;
    pulse->pa_cvolume_init(&volume);
    volume.channels = static_cast<uint8_t>(channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i)
        volume.values[i] = std::min<std::uint32_t>(channels[i], PA_VOLUME_MAX);
    Result result;
    // Both requests are sent while this list is built, before the body first runs, so neither
    // waits for the other's answer. Counting them afterwards works because onSuccess runs only
    // inside runUntil.
    for (pa_operation* operation :
         {pulse->pa_context_set_sink_input_volume(session.context(), index, &volume, onSuccess, &result),
          pulse->pa_context_set_sink_input_mute(session.context(), index, muted ? 1 : 0, onSuccess, &result)}) {
        if (!operation)
            return false;
        result.pending++;
        pulse->pa_operation_unref(operation);
    }
    return session.runUntil([&] { return result.pending == 0; }) && result.ok;
}

} // namespace quorvel
