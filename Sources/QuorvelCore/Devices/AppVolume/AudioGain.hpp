#pragma once
// Copies tapped sound to the output at a gain, channel by channel. Runs once per audio cycle on a real-time
// thread: it allocates nothing, takes no lock, makes no system call, and the caller reads the gain once per
// cycle. Samples are 32-bit floats, interleaved within each buffer.

#include <cstddef>
#include <cstdint>

namespace quorvel {

// One buffer of a cycle: `channels` interleaved channels in `bytes` bytes at `data` (absent: no data).
struct AudioBuffer {
    std::uint32_t channels = 0;
    std::uint32_t bytes = 0;
    float* data = nullptr;
};

struct AudioBufferList {
    AudioBuffer* buffers = nullptr;
    std::size_t count = 0;
};

namespace AudioGain {

// Writes every output channel from input channel (output channel mod input channels), counting input
// channels from buffer `skip` on, scaled by the gain (not finite or not above 0: silence; above 1: 1).
// True when any input sample read was not zero, whatever the gain.
bool mix(const AudioBufferList& input, AudioBufferList& output, float gain, std::size_t skip);

} // namespace AudioGain
} // namespace quorvel
