/*
 * Synthesises two decaying tones as mono 16-bit PCM and plays them through PulseAudio's blocking
 * simple API on a detached thread. That thread first probes for a server with AudioServer::read,
 * then opens a stream, writes the whole buffer, drains it and frees the stream. A failure at any
 * step ends the sound quietly, and callers get no result.
 */
#include "Platform/Sound/AlertChime.hpp"

#include "Platform/Sound/AudioServer.hpp"

#include "Platform/Sound/PulseLibrary.hpp"

#include <cmath>
#include <numbers>
#include <thread>

namespace quorvel::AlertChime {

namespace {

void appendNote(std::vector<std::int16_t>& out, double hertz, double seconds, double loudness)
{
    auto count = static_cast<int>(seconds * sampleRate);
    for (int i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / sampleRate;
        // A quick attack and an exponential fade keep it from clicking.
        double envelope = std::min(1.0, t / 0.005) * std::exp(-t * 9.0);
        double wave = std::sin(2 * std::numbers::pi * hertz * t) + 0.25 * std::sin(4 * std::numbers::pi * hertz * t);
        // Dividing by 1.25, the summed amplitudes of both sines, keeps the wave within ±1, so the
        // cast fits for a loudness up to 1; at 0.35 the peak stays below 11469.
        out.push_back(static_cast<std::int16_t>(wave / 1.25 * envelope * loudness * 32767));
    }
}

} // namespace

std::vector<std::int16_t> samples()
{
    std::vector<std::int16_t> out;
    appendNote(out, 784.0, 0.11, 0.35);
    appendNote(out, 1046.5, 0.32, 0.35);
    return out;
}

void play()
{
    std::thread([] {
        // Asked first without starting a server, so a session without sound stays silent.
        const PulseLibrary* pulse = PulseLibrary::shared();
        if (!pulse || !makePulseAudioServer(1.0)->read())
            return;
        pa_sample_spec format{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(sampleRate), 1};
        int error = 0;
        pa_simple* stream = pulse->pa_simple_new(nullptr, "Quorvel", PA_STREAM_PLAYBACK, nullptr, "Alert", &format, nullptr,
                                          nullptr, &error);
        if (!stream)
            return;
        std::vector<std::int16_t> chime = samples();
        // Draining waits until the buffered tail has played; freeing right after the write could
        // cut it off.
        if (pulse->pa_simple_write(stream, chime.data(), chime.size() * sizeof(std::int16_t), &error) == 0)
            pulse->pa_simple_drain(stream, &error);
        pulse->pa_simple_free(stream);
    }).detach();
}

} // namespace quorvel::AlertChime
