/*
 * Adapts a Sampler to the UpdateSource interface the model uses. Calls pass straight through, with
 * callbacks and lists moved rather than copied, and no state is kept here besides the sampler
 * itself.
 */
#pragma once
// The real sampling loop behind the model's UpdateSource.

#include "QuorvelApp/Model/AppServices.hpp"

namespace quorvel {

class SamplerUpdateSource final : public UpdateSource {
public:
    // Takes ownership. The pointer must not be null, since the methods use it without a check.
    explicit SamplerUpdateSource(std::unique_ptr<Sampler> sampler) : sampler_(std::move(sampler)) {}

    void setOnUpdate(Sampler::UpdateCallback callback) override { sampler_->setOnUpdate(std::move(callback)); }
    void start() override { sampler_->start(); }
    void setVisible(bool visible) override { sampler_->setVisible(visible); }
    void setHelperStats(std::vector<ProcessStatsWire> stats) override { sampler_->setHelperStats(std::move(stats)); }
    void setVisibleInterval(double seconds) override { sampler_->setVisibleInterval(seconds); }
    void setNetworkDetail(bool on) override { sampler_->setNetworkDetail(on); }
    void setPortsWanted(bool on) override { sampler_->setPortsWanted(on); }
    void restoreTimeline(std::vector<Timeline::Minute> recorded, double currentMinute) override
    {
        sampler_->restoreTimeline(std::move(recorded), currentMinute);
    }

    // The reference is valid only while this object lives.
    Sampler& sampler() { return *sampler_; }

private:
    std::unique_ptr<Sampler> sampler_;
};

} // namespace quorvel
