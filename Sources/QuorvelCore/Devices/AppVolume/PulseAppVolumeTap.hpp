#pragma once
// The volume tap on Linux: per-stream control on the sound server. Every playback stream of the tapped
// processes takes the slider's level as its volume on the server's own perceptual scale (a level of 0.47 reads
// 47 % in any mixer) and the mute; each stream's own volume and mute are saved first and put back when the tap
// stops. The tap counts as having heard sound once the server reports the volume applied to the tapped
// streams.
//
// Making a tap applies its first gain before it returns. Later gains go to one shared worker thread and only
// the newest waiting gain is applied, so a slider dragged across many values never makes its caller wait
// on the server. stop() waits for the worker, then puts the streams back, so nothing is left turned down
// when the app quits right after.

#include "Platform/Sound/PulseStreamControl.hpp"
#include "QuorvelCore/Devices/AppVolume/AppVolumeTap.hpp"

#include <atomic>
#include <map>
#include <memory>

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
    bool hasHeardSound() const override { return streams_->heard.load(); }
    void stop() override;

    // Waits until the gains handed in so far have reached the server (tests and the quit path).
    static void settle();
    // The server's volume (1 = its normal level) for a gain: the level the gain was squared from; 0 mutes.
    static double serverLevel(float gain);

private:
    // What the worker and the tap share; the worker's jobs keep it alive past the tap.
    struct Streams {
        explicit Streams(PulseStreamControl control) : control(control) {}
        // Applies the gain to every stream of the tapped processes; false when the server answers nothing.
        bool apply(float gain);
        void restore();

        PulseStreamControl control;
        std::vector<std::int32_t> pids;
        // Each controlled stream's volume and mute before the tap.
        std::map<std::uint32_t, PlaybackStreamVolume> saved;
        std::atomic<bool> heard{false};
        std::atomic<bool> stopped{false};
        // The newest gain asked for, and whether a job to apply it is waiting.
        std::atomic<float> wanted{1};
        std::atomic<bool> queued{false};
    };

    PulseAppVolumeTap(std::vector<std::uint32_t> processes, std::string outputUID, PulseStreamControl control)
        : processes_(std::move(processes)), outputUID_(std::move(outputUID)),
          streams_(std::make_shared<Streams>(control))
    {
    }

    std::vector<std::uint32_t> processes_;
    std::string outputUID_;
    std::shared_ptr<Streams> streams_;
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
