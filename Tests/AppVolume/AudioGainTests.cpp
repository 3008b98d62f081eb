/*
 * Checks the arithmetic of per-app volume: how AudioGain::mix copies samples between buffer
 * layouts, and how AppVolumeSetting turns a slider level into a gain. The mix tests wrap plain
 * vectors in Buffers, run one mix and compare the output vector. Outputs start at 9, a value no
 * case expects, so a sample that mix left untouched would show.
 */
#include "QuorvelCore/Devices/AppVolume/AppVolumeSetting.hpp"
#include "QuorvelCore/Devices/AppVolume/AudioGain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace quorvel;
using Samples = std::vector<float>;

namespace {

// Buffers over vectors; an empty vector with `channels` makes a buffer without data.
struct Buffers {
    // The byte count is four per float sample, so {0.5, -0.5} gives 8. The list is made after the
    // loop because push_back may move the buffers it points to. The caller's vectors must stay
    // alive and keep their size while the list is in use.
    explicit Buffers(std::vector<std::pair<std::uint32_t, Samples*>> layout)
    {
        for (auto& [channels, samples] : layout)
            buffers.push_back(AudioBuffer{channels, samples ? std::uint32_t(samples->size() * 4) : 0u,
                                          samples ? samples->data() : nullptr});
        list = AudioBufferList{buffers.data(), buffers.size()};
    }
    std::vector<AudioBuffer> buffers;
    AudioBufferList list;
};

} // namespace

TEST(AudioGain, ChannelsMapModuloTheInputChannels)
{
    Samples mono = {0.5f, -0.5f};
    Samples stereoOut(4, 9);
    Buffers in({{1, &mono}}), out({{2, &stereoOut}});
    EXPECT_TRUE(AudioGain::mix(in.list, out.list, 1, 0));
    EXPECT_EQ(stereoOut, (Samples{0.5f, 0.5f, -0.5f, -0.5f})); // mono to both sides

    Samples stereo = {0.1f, 0.2f, 0.3f, 0.4f};
    Samples monoOut(2, 9);
    Buffers in2({{2, &stereo}}), out2({{1, &monoOut}});
    AudioGain::mix(in2.list, out2.list, 1, 0);
    EXPECT_EQ(monoOut, (Samples{0.1f, 0.3f})); // only the left channel to a mono output
}

TEST(AudioGain, SkippedBuffersAndOutputsWithoutData)
{
    Samples device = {7, 7, 7, 7};
    Samples tap = {0.1f, 0.2f, 0.3f, 0.4f};
    Samples out(4, 9);
    Buffers in({{2, &device}, {2, &tap}}), outputs({{2, &out}});
    // The last argument is the number of input buffers to skip: with 1, the device's own buffer of
    // sevens is passed over and the tap is copied.
    AudioGain::mix(in.list, outputs.list, 1, 1);
    EXPECT_EQ(out, tap);

    Samples three = {1, 2, 3};
    Samples second(1, 9);
    Buffers in3({{3, &three}}), out3({{2, nullptr}, {1, &second}});
    AudioGain::mix(in3.list, out3.list, 1, 0);
    EXPECT_EQ(second, (Samples{3})); // channel 2 mod 3, after two channels without data
}

TEST(AudioGain, NothingToReadShortInputAndGainLimits)
{
    Samples device = {1, 1};
    Samples out(4, 9);
    Buffers in({{2, &device}}), outputs({{2, &out}});
    // Skipping the one input buffer leaves nothing to read; mix then returns false but still
    // clears the output.
    EXPECT_FALSE(AudioGain::mix(in.list, outputs.list, 1, 1));
    EXPECT_EQ(out, Samples(4, 0));

    Samples shortInput = {0.5f};
    Samples longOut(3, 9);
    Buffers in2({{1, &shortInput}}), out2({{1, &longOut}});
    AudioGain::mix(in2.list, out2.list, 1, 0);
    EXPECT_EQ(longOut, (Samples{0.5f, 0, 0}));

    // Gains above 1 count as 1, so 1.5 leaves 0.5 unchanged, and negative ones count as 0.
    // Infinity gives silence, not full volume, so clamping alone would not pass.
    struct Case {
        float gain, expected;
    } cases[] = {{1.5f, 0.5f}, {0.5f, 0.25f}, {-1, 0}, {std::numeric_limits<float>::infinity(), 0},
                 {std::nanf(""), 0}};
    for (const Case& c : cases) {
        Samples sample = {0.5f}, result = {9};
        Buffers i({{1, &sample}}), o({{1, &result}});
        EXPECT_TRUE(AudioGain::mix(i.list, o.list, c.gain, 0)) << c.gain; // heard, whatever the gain
        EXPECT_EQ(result[0], c.expected) << c.gain;
    }
}

TEST(AppVolumeSetting, FullVolumeNeedsNoTapAndMutedIsSilent)
{
    // From 0.995 up the level counts as full and needs no tap, unless muted: silence needs one
    // even at level 1. The gain is the level squared, so 0.5 gives 0.25.
    EXPECT_FALSE(AppVolumeSetting(0.995, false).needsTap());
    EXPECT_TRUE(AppVolumeSetting(0.994, false).needsTap());
    EXPECT_TRUE(AppVolumeSetting(1, true).needsTap());
    EXPECT_EQ(AppVolumeSetting(1, true).gain(), 0);
    EXPECT_EQ(AppVolumeSetting(0.5, false).gain(), 0.25f);
    EXPECT_EQ(AppVolumeSetting(2, false).level, 1);
    EXPECT_EQ(AppVolumeSetting(-1, false).level, 0);
}
