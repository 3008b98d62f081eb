#include "QuorvelCore/Devices/SoundReader.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

const std::string kFixtures = std::string(QUORVEL_FIXTURES_DIR) + "/Devices";

TEST(SoundReader, ReadsTheDefaultDevicesAndProgramsFromTheServer)
{
    auto server = makeFixtureAudioServer(kFixtures + "/pactl-list.json");
    SoundState state = SoundReader::read(*server, 999);
    EXPECT_EQ(state.outputName, "Studio Headphones");
    ASSERT_TRUE(state.volume);
    EXPECT_NEAR(*state.volume, 0.5, 1e-4); // channels 0.7 and 0.3, whatever order the map lists them in
    EXPECT_EQ(state.isMuted, true);
    EXPECT_EQ(state.outputUID, "bluez_output.AA_BB_CC_DD_EE_FF.1");
    EXPECT_EQ(state.outputInputStreams, 1); // the headset microphone; its monitor does not count
    EXPECT_EQ(state.inputName, "Studio Headphones Microphone");
    EXPECT_TRUE(state.knowsPrograms);

    // One entry per program; a paused stream neither plays nor listens but is still listed; our own pid and a
    // stream without a pid are left out.
    std::vector<AudioProcess> expected = {
        {90, 4100, true, true},
        {91, 4200, true, false},
        {93, 4300, false, false},
        {120, 4400, false, true},
    };
    EXPECT_EQ(state.processes, expected);
    EXPECT_EQ(state.playing, (std::vector<std::int32_t>{4100, 4200}));
    EXPECT_EQ(state.listening, (std::vector<std::int32_t>{4100, 4400}));
}

TEST(SoundReader, MissingPartsStayEmpty)
{
    AudioServerState server;
    server.defaultSinkName = "gone";
    server.sinks = {{1, "other", "Other", std::nullopt, {0.5}, std::nullopt, false}};
    server.playbackStreams = {{5, 77, false}};
    server.recordingStreams = {};
    server.streamsRead = true;
    SoundState state = SoundReader::state(server, 1);
    EXPECT_EQ(state.outputName, std::nullopt); // no default output device
    EXPECT_EQ(state.volume, std::nullopt);
    EXPECT_EQ(state.outputInputStreams, 0);
    EXPECT_EQ(state.playing, (std::vector<std::int32_t>{77})); // programs are read all the same

    server.defaultSinkName = "other"; // a device without a mute switch
    EXPECT_EQ(SoundReader::state(server, 1).isMuted, std::nullopt);

    // A default input that only records an output (a machine without a microphone) is no microphone.
    server.sources = {{2, "other.monitor", "Monitor of Other", std::nullopt, {1}, false, true}};
    server.defaultSourceName = "other.monitor";
    EXPECT_EQ(SoundReader::state(server, 1).inputName, std::nullopt);
    server.sources[0].isMonitor = false;
    EXPECT_EQ(SoundReader::state(server, 1).inputName, "Monitor of Other");

    server.streamsRead = false;
    SoundState without = SoundReader::state(server, 1);
    EXPECT_FALSE(without.knowsPrograms);
    EXPECT_TRUE(without.processes.empty() && without.playing.empty() && without.listening.empty());

    EXPECT_EQ(SoundReader::read(*makeFixtureAudioServer(kFixtures + "/missing.json"), 1), SoundState());
}

TEST(SoundReader, VolumeIsTheMainValueElseTheMeanOfTheFirstTwoChannels)
{
    struct Case {
        std::optional<double> main;
        std::vector<double> channels;
        std::optional<double> expected;
    };
    const std::vector<Case> cases = {
        {0.8, {0.1, 0.2}, 0.8},
        {std::nullopt, {0.4, 0.6}, 0.5},
        {std::nullopt, {0.3}, 0.3},
        {std::nullopt, {}, std::nullopt},
        {std::nullopt, {0.2, 0.4, 1.0, 1.0}, 0.3}, // only the first two channels count
        {std::nullopt, {1.5, 1.5}, 1.0},           // boosted past the normal level
    };
    for (const auto& c : cases) {
        auto volume = SoundReader::volume(c.main, c.channels);
        ASSERT_EQ(volume.has_value(), c.expected.has_value());
        if (volume) {
            EXPECT_NEAR(*volume, *c.expected, 1e-9);
        }
    }
}

TEST(SoundReader, Headline)
{
    const std::vector<std::tuple<std::vector<std::string>, bool, std::string>> cases = {
        {{}, false, "Nothing is playing sound."},
        {{}, true, "Nothing is playing sound."},
        {{"A"}, false, "A is playing sound."},
        {{"A"}, true, "A is playing sound, but your Mac is muted."},
        {{"A", "B"}, false, "A and B are playing sound."},
        {{"A", "B"}, true, "A and B are playing sound, but your Mac is muted."},
        {{"A", "B", "C"}, false, "A, B and 1 more are playing sound."},
        {{"A", "B", "C", "D"}, true, "A, B and 2 more are playing sound, but your Mac is muted."},
    };
    for (const auto& [names, muted, sentence] : cases)
        EXPECT_EQ(SoundReader::headline(names, muted), sentence);
}

} // namespace
} // namespace quorvel
