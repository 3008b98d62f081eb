#pragma once
// The volume tap on Linux: per-stream control on the sound server. Every playback stream of the tapped
// processes takes the gain as its volume (a level of 0.5 plays at 25 %) and the mute; each stream's own
// volume and mute are saved first and put back when the tap stops. The tap counts as having heard sound
// once the server reports the volume applied to the tapped streams.

#include "Platform/Sound/PulseStreamControl.hpp"
#include "QuorvelCore/Devices/AppVolume/AppVolumeTap.hpp"

#include <map>

namespace quorvel {

class PulseAppVolumeTap final : public AppVolumeTap {
public:
    // `processes`: the server's stream ids of the app's processes (the first stream of each); every stream of
    // those processes is controlled.
    static std::unique_ptr<PulseAppVolumeTap> make(const std::vector<std::uint32_t>& processes,
                                                   const std::string& outputUID, float gain,
                                                   AppVolumeTap::Failure& failure,
                                                   PulseStreamControl control = PulseStreamControl());
    ~PulseAppVolumeTap() override;

    const std::vector<std::uint32_t>& processes() const override { return processes_; }
    const std::string& outputUID() const override { return outputUID_; }
    void setGain(float gain) override;
    bool hasHeardSound() const override { return heard_; }
    void stop() override;

private:
    PulseAppVolumeTap(std::vector<std::uint32_t> processes, std::string outputUID, PulseStreamControl control)
        : processes_(std::move(processes)), outputUID_(std::move(outputUID)), control_(control)
    {
    }
    // Applies the gain to every stream of the tapped processes; false when the server answers nothing.
    bool applyGain(float gain);

    std::vector<std::uint32_t> processes_;
    std::string outputUID_;
    PulseStreamControl control_;
    std::vector<std::int32_t> pids_;
    // Each controlled stream's volume and mute before the tap.
    std::map<std::uint32_t, PlaybackStreamVolume> saved_;
    float gain_ = 1;
    bool heard_ = false;
    bool stopped_ = false;
};

class PulseAppVolumeTapMaker final : public AppVolumeTapMaker {
public:
    std::unique_ptr<AppVolumeTap> make(const std::vector<std::uint32_t>& processes, const std::string& outputUID,
                                       int skipInputStreams, float gain, AppVolumeTap::Failure& failure) override
    {
        return PulseAppVolumeTap::make(processes, outputUID, gain, failure);
    }
};

} // namespace quorvel
