/*
 * Fills each output buffer from the input list, one output channel at a time. Channels are
 * numbered across buffer borders on both sides, so the two lists may split them differently. The
 * result reports sound in the input, not in what was written.
 */
#include "QuorvelCore/Devices/AppVolume/AudioGain.hpp"

#include <cmath>

namespace quorvel::AudioGain {
namespace {

std::uint32_t atLeastOne(std::uint32_t channels)
{
    // Keeps the frame size, a divisor below, above zero.
    return channels == 0 ? 1 : channels;
}

} // namespace

bool mix(const AudioBufferList& input, AudioBufferList& output, float gain, std::size_t skip)
{
    const float effective = std::isfinite(gain) && gain > 0 ? (gain > 1 ? 1.0f : gain) : 0.0f;
    std::uint64_t inputChannels = 0;
    for (std::size_t i = skip; i < input.count; ++i)
        inputChannels += input.buffers[i].channels;

    bool heard = false;
    std::uint64_t base = 0;
    for (std::size_t o = 0; o < output.count; ++o) {
        AudioBuffer& out = output.buffers[o];
        const std::uint32_t n = atLeastOne(out.channels);
        if (out.data == nullptr) {
            // A buffer without data still uses up its channel numbers, so later buffers keep their
            // mapping.
            base += n;
            continue;
        }
        // Four bytes per float sample; an incomplete last frame is left unwritten.
        const std::uint32_t frames = out.bytes / (n * 4u);
        for (std::uint32_t j = 0; j < n; ++j) {
            // Find the input buffer and position of the wanted channel.
            const AudioBuffer* source = nullptr;
            std::uint64_t position = 0;
            if (inputChannels > 0) {
                // With 2 input channels, base 2 and j 1 give 3 % 2 = 1, the second input channel.
                const std::uint64_t wanted = (base + j) % inputChannels;
                std::uint64_t total = 0;
                for (std::size_t i = skip; i < input.count; ++i) {
                    if (total + input.buffers[i].channels > wanted) {
                        source = &input.buffers[i];
                        position = wanted - total;
                        break;
                    }
                    total += input.buffers[i].channels;
                }
            }
            // No input channels from skip on: the channel is zeroed, so no old samples stay in it.
            if (source == nullptr) {
                for (std::uint32_t f = 0; f < frames; ++f)
                    out.data[std::size_t(f) * n + j] = 0;
                continue;
            }
            const std::uint32_t stride = atLeastOne(source->channels);
            const std::uint32_t sourceFrames = source->bytes / (stride * 4u);
            for (std::uint32_t f = 0; f < frames; ++f) {
                float sample = 0;
                // Input shorter than the output is padded with silence.
                if (source->data != nullptr && f < sourceFrames) {
                    sample = source->data[std::size_t(f) * stride + position];
                    // Tested before the gain is applied, so a muted app still counts as heard.
                    heard = heard || sample != 0;
                }
                out.data[std::size_t(f) * n + j] = effective * sample;
            }
        }
        base += n;
    }
    return heard;
}

} // namespace quorvel::AudioGain
