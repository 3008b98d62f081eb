/*
 * Takes a snapshot of the sound server over a fresh PulseAudio connection for each read(), driven
 * entirely on the calling thread. read() owns the main loop and the context, while collect() waits
 * for the connection, issues five queries together and steps the loop until their replies have
 * ended. The C callbacks receive one shared Collection as user data and fill it, and its pending
 * counter shows when the last query is finished. A missing library, a failed connection or an
 * expired deadline gives no state.
 */
#include "Platform/Sound/AudioServer.hpp"

#include "Platform/Sound/PulseLibrary.hpp"

#include <chrono>
#include <cstdlib>

namespace quorvel {

namespace {

// Everything one read collects; the callbacks fill it while the main loop runs on the calling thread.
struct Collection {
    AudioServerState state;
    // Queries still running: track() adds one for each, and the query's callback takes it away
    // when its reply ends.
    int pending = 0;
    bool failed = false;
    bool playbackDone = false;
    bool recordingDone = false;
};

// PA_VOLUME_NORM maps to 1.0. Just the first `channels` entries of the fixed array hold values.
std::vector<double> volumes(const pa_cvolume& volume)
{
    std::vector<double> channels;
    for (uint8_t i = 0; i < volume.channels; ++i)
        channels.push_back(static_cast<double>(volume.values[i]) / PA_VOLUME_NORM);
    return channels;
}

std::optional<std::int32_t> processID(pa_proplist* properties)
{
    const PulseLibrary* pulse = PulseLibrary::shared(); // loaded: the server is calling back
    // The returned text belongs to the property list, so it is parsed here and not kept.
    const char* text = properties ? pulse->pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
    if (!text || !*text)
        return std::nullopt;
    char* end = nullptr;
    long pid = std::strtol(text, &end, 10);
    if (*end != '\0' || pid <= 0 || pid > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(pid);
}

std::optional<std::string> card(pa_proplist* properties, uint32_t index)
{
    const PulseLibrary* pulse = PulseLibrary::shared(); // loaded: the server is calling back
    auto identity = cardIdentity([&](const char* key) -> std::optional<std::string> {
        const char* value = properties ? pulse->pa_proplist_gets(properties, key) : nullptr;
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    // A hardware identity from the properties wins over the server's index, which gives for
    // example "card=3". PA_INVALID_INDEX marks a device without a card.
    if (identity || index == PA_INVALID_INDEX)
        return identity;
    return "card=" + std::to_string(index);
}

// This reply comes once and has no end marker, so the count goes down even when `info` is null.
void onServer(pa_context*, const pa_server_info* info, void* data)
{
    auto* collection = static_cast<Collection*>(data);
    if (info && info->default_sink_name)
        collection->state.defaultSinkName = info->default_sink_name;
    if (info && info->default_source_name)
        collection->state.defaultSourceName = info->default_source_name;
    collection->pending--;
}

void onSink(pa_context*, const pa_sink_info* info, int eol, void* data)
{
    auto* collection = static_cast<Collection*>(data);
    // A list callback runs once per item with `eol` at 0 and then once more to close the list,
    // positive at its end and negative on an error. That last call carries no item, so it must
    // return before `info` is read.
    if (eol) {
        collection->failed |= eol < 0;
        collection->pending--;
        return;
    }
    collection->state.sinks.push_back(
        {info->index, info->name ? info->name : "", info->description ? info->description : "",
         card(info->proplist, info->card), volumes(info->volume), info->mute != 0, false});
}

void onSource(pa_context*, const pa_source_info* info, int eol, void* data)
{
    auto* collection = static_cast<Collection*>(data);
    if (eol) {
        collection->failed |= eol < 0;
        collection->pending--;
        return;
    }
    collection->state.sources.push_back({info->index, info->name ? info->name : "",
                                         info->description ? info->description : "",
                                         card(info->proplist, info->card), volumes(info->volume),
                                         info->mute != 0, info->monitor_of_sink != PA_INVALID_INDEX});
}

void onPlayback(pa_context*, const pa_sink_input_info* info, int eol, void* data)
{
    auto* collection = static_cast<Collection*>(data);
    if (eol) {
        // Just a positive `eol` marks the list as complete. After an error the flag stays false,
        // which makes streamsRead false, but the rest of the snapshot is still returned.
        collection->playbackDone = eol > 0;
        collection->pending--;
        return;
    }
    collection->state.playbackStreams.push_back({info->index, processID(info->proplist), info->corked != 0});
}

void onRecording(pa_context*, const pa_source_output_info* info, int eol, void* data)
{
    auto* collection = static_cast<Collection*>(data);
    if (eol) {
        collection->recordingDone = eol > 0;
        collection->pending--;
        return;
    }
    collection->state.recordingStreams.push_back({info->index, processID(info->proplist), info->corked != 0});
}

class PulseAudioServer final : public AudioServer {
public:
    explicit PulseAudioServer(double timeoutSeconds) : timeoutSeconds_(timeoutSeconds) {}

    std::optional<AudioServerState> read() const override
    {
        const PulseLibrary* pulse = PulseLibrary::shared();
        if (!pulse)
            return std::nullopt;
        pa_mainloop* loop = pulse->pa_mainloop_new();
        if (!loop)
            return std::nullopt;
        pa_context* context = pulse->pa_context_new(pulse->pa_mainloop_get_api(loop), "Quorvel");
        std::optional<AudioServerState> result;
        // PA_CONTEXT_NOAUTOSPAWN keeps a mere read from starting a server. A successful connect
        // has only begun connecting; collect() waits for the ready state.
        if (context && pulse->pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0)
            result = collect(loop, context);
        // The context is released before the loop, because it works through that loop's API.
        if (context) {
            pulse->pa_context_disconnect(context);
            pulse->pa_context_unref(context);
        }
        pulse->pa_mainloop_free(loop);
        return result;
    }

private:
    std::optional<AudioServerState> collect(pa_mainloop* loop, pa_context* context) const
    {
        const PulseLibrary* pulse = PulseLibrary::shared();
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds_);
        // One loop iteration is prepare, poll and dispatch, in that order. The poll waits at most
        // 50,000 microseconds, so the deadline is checked again about every 50 ms even when
        // nothing arrives.
        auto step = [&]() {
            // Never block longer than the time left, so a silent server cannot hold the caller.
            return std::chrono::steady_clock::now() < deadline && pulse->pa_mainloop_prepare(loop, 50'000) >= 0 &&
                   pulse->pa_mainloop_poll(loop) >= 0 && pulse->pa_mainloop_dispatch(loop) >= 0;
        };
        while (true) {
            // The state advances only while the loop is stepped, so it is read again after each
            // step.
            pa_context_state_t state = pulse->pa_context_get_state(context);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state) || !step())
                return std::nullopt;
        }
        Collection collection;
        auto track = [&](pa_operation* operation) {
            // Callbacks run only inside step(), so counting after the query was issued is early
            // enough. The unref drops just our reference and the query goes on. A null operation
            // will bring no callback; counting it would make the wait below run into the deadline.
            if (operation) {
                collection.pending++;
                pulse->pa_operation_unref(operation);
            } else {
                collection.failed = true;
            }
        };
        track(pulse->pa_context_get_server_info(context, onServer, &collection));
        track(pulse->pa_context_get_sink_info_list(context, onSink, &collection));
        track(pulse->pa_context_get_source_info_list(context, onSource, &collection));
        track(pulse->pa_context_get_sink_input_info_list(context, onPlayback, &collection));
        track(pulse->pa_context_get_source_output_info_list(context, onRecording, &collection));
        while (collection.pending > 0)
            if (!step())
                return std::nullopt;
        collection.state.streamsRead = collection.playbackDone && collection.recordingDone;
        return collection.state;
    }

    double timeoutSeconds_;
};

} // namespace

std::unique_ptr<AudioServer> makePulseAudioServer(double timeoutSeconds)
{
    return std::make_unique<PulseAudioServer>(timeoutSeconds);
}

} // namespace quorvel
