/*
 * Turns pactl's JSON into an AudioServerState and serves it through an AudioServer whose read()
 * returns the same state each time. makeFixtureAudioServer loads the file and passes its text to
 * parsePactlJson, which builds the device lists with devices() and the stream lists with
 * streams(). Entries without their required fields are skipped instead of failing the document.
 */
#include "Platform/Sound/AudioServer.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/Json.hpp"

#include <cstdlib>
#include <sstream>

namespace quorvel {

namespace {

// pactl writes raw volumes; this is the server's 100 %.
constexpr double kNormalVolume = 65536.0;

// Empty pieces are dropped, so "a,,b" gives two parts and an empty text gives none, which
// channelVolumes relies on to notice an absent channel map.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// "volume": {"front-left": {"value": 65536, ...}, ...}, in the order of "channel_map" (the JSON object itself
// carries no order).
std::vector<double> channelVolumes(const json::Value& device)
{
    std::vector<double> volumes;
    const json::Value* volume = json::member(device, "volume");
    if (!volume || !volume->is_object())
        return volumes;
    std::vector<std::string> channels = split(json::string(device, "channel_map").value_or(""), ',');
    // Without a channel map the object's own iteration order is used, so a position no longer
    // tells which channel it stands for.
    if (channels.empty())
        for (const auto& [name, value] : volume->items())
            channels.push_back(name);
    for (const auto& channel : channels) {
        const json::Value* entry = json::member(*volume, channel);
        // A raw 32768 becomes 0.5. A channel without a numeric "value" is left out, so the result
        // can be shorter than the channel map.
        if (auto raw = entry ? json::number(*entry, "value") : std::nullopt)
            volumes.push_back(*raw / kNormalVolume);
    }
    return volumes;
}

std::optional<std::int32_t> processID(const json::Value& stream)
{
    const json::Value* properties = json::member(stream, "properties");
    auto text = properties ? json::string(*properties, "application.process.id") : std::nullopt;
    if (!text || text->empty())
        return std::nullopt;
    char* end = nullptr;
    long pid = std::strtol(text->c_str(), &end, 10);
    // The number must use up the whole text: "1234" gives 1234, "12ab" gives nothing. The upper
    // bound keeps the narrowing cast below lossless.
    if (*end != '\0' || pid <= 0 || pid > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(pid);
}

std::vector<AudioDevice> devices(const json::Value& document, std::string_view key, bool sources)
{
    std::vector<AudioDevice> found;
    const json::Value* list = json::member(document, key);
    if (!list || !list->is_array())
        return found;
    for (const auto& item : *list) {
        auto index = json::integer<std::uint32_t>(item, "index");
        auto name = json::string(item, "name");
        if (!index || !name)
            continue;
        AudioDevice device;
        device.index = *index;
        device.name = *name;
        device.description = json::string(item, "description").value_or("");
        const json::Value* properties = json::member(item, "properties");
        // For an item without properties the lookup answers nullopt to each key, so the card stays
        // absent.
        device.card = cardIdentity([&](const char* key) {
            return properties ? json::string(*properties, key) : std::optional<std::string>();
        });
        device.channelVolumes = channelVolumes(item);
        device.muted = json::boolean(item, "mute");
        if (sources) {
            // On a source, "monitor_source" names the sink it monitors; a microphone has "".
            auto monitored = json::string(item, "monitor_source");
            auto deviceClass = properties ? json::string(*properties, "device.class") : std::nullopt;
            // Either sign is enough: a named sink in "monitor_source", where "n/a" counts as none,
            // or the device class "monitor". An absent class compares unequal, so it needs no
            // check of its own.
            device.isMonitor =
                (monitored && !monitored->empty() && *monitored != "n/a") || deviceClass == "monitor";
        }
        found.push_back(std::move(device));
    }
    return found;
}

std::vector<AudioStream> streams(const json::Value& document, std::string_view key)
{
    std::vector<AudioStream> found;
    const json::Value* list = json::member(document, key);
    if (!list || !list->is_array())
        return found;
    for (const auto& item : *list) {
        auto index = json::integer<std::uint32_t>(item, "index");
        if (!index)
            continue;
        found.push_back({*index, processID(item), json::boolean(item, "corked").value_or(false)});
    }
    return found;
}

// Holds a state fixed at construction; an absent one makes read() behave as if no server answered.
class FixtureAudioServer final : public AudioServer {
public:
    explicit FixtureAudioServer(std::optional<AudioServerState> state) : state_(std::move(state)) {}
    std::optional<AudioServerState> read() const override { return state_; }

private:
    std::optional<AudioServerState> state_;
};

} // namespace

std::optional<AudioServerState> parsePactlJson(std::string_view text)
{
    auto document = json::parse(text, json::Kind::object);
    if (!document)
        return std::nullopt;
    AudioServerState state;
    state.defaultSinkName = json::string(*document, "default_sink_name");
    state.defaultSourceName = json::string(*document, "default_source_name");
    state.sinks = devices(*document, "sinks", false);
    state.sources = devices(*document, "sources", true);
    state.playbackStreams = streams(*document, "sink_inputs");
    state.recordingStreams = streams(*document, "source_outputs");
    // The presence of both keys is what counts: two empty arrays mean that no streams are open,
    // while a missing key means that the streams are unknown.
    state.streamsRead = json::member(*document, "sink_inputs") && json::member(*document, "source_outputs");
    return state;
}

std::unique_ptr<AudioServer> makeFixtureAudioServer(const std::string& path)
{
    std::optional<std::string> text = sysfile::readAll(path);
    // An unreadable file and a rejected text both end as a server without state, so the caller
    // gets a valid pointer in either case.
    return std::make_unique<FixtureAudioServer>(text ? parsePactlJson(*text) : std::nullopt);
}

} // namespace quorvel
