// The sampler's object, schedule and inputs. The pass itself is in SamplerPass.cpp.
#include "QuorvelCore/Sampling/Sampler.hpp"

#include "QuorvelCore/Sampling/LiveSamplerReaders.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel {

Sampler::Sampler(std::shared_ptr<const ProcessGuide> guide, FeatureFlags& flags, Options options,
                 std::shared_ptr<BundleInfoProviding> bundles, std::shared_ptr<const AppPathRules> rules,
                 Environment environment)
    : queue_(environment.queue ? std::move(environment.queue) : makeDispatchSamplerQueue()),
      readers_(std::move(environment.readers)),
      clock_(environment.clock ? environment.clock : &SystemClock::shared()),
      calendar_(environment.calendar ? environment.calendar : &LocalCalendar::shared()),
      minuteStart_(std::move(environment.minuteStart)), guide_(guide), flags_(&flags),
      grouper_(guide, std::move(bundles), std::move(rules)), options_(options),
      normalBusy_(options.timeScale), engine_(Thresholds().scaled(options.timeScale), *calendar_)
{
    fixAllocatorThresholds();
    if (!readers_)
        readers_ = std::make_unique<LiveSamplerReaders>(flags, *clock_);
}

Sampler::Sampler(std::shared_ptr<const ProcessGuide> guide, FeatureFlags& flags, Options options,
                 std::shared_ptr<BundleInfoProviding> bundles, std::shared_ptr<const AppPathRules> rules)
    : Sampler(std::move(guide), flags, options, std::move(bundles), std::move(rules), Environment{})
{
}

Sampler::~Sampler()
{
    stop();
    queue_->shutdown();
}

double Sampler::interval() const
{
    if (isVisible_)
        return options_.visibleInterval;
    if (system_.battery && system_.battery->onBattery)
        return options_.hiddenSavingInterval;
    if (system_.heat.thermal == ThermalLevel::serious || system_.heat.thermal == ThermalLevel::critical)
        return options_.hiddenSavingInterval;
    return options_.hiddenInterval;
}

void Sampler::schedule()
{
    if (timer_)
        timer_->cancel();
    double period = interval();
    // A tenth of the period, in whole milliseconds, so the system can serve several wake-ups at once.
    double leeway = std::floor(period * 100) / 1000;
    std::unique_ptr<SamplerQueue::Timer> timer = queue_->makeTimer([this] { publish(); });
    timer->schedule(period, period, leeway);
    timer_ = std::move(timer);
}

void Sampler::publish()
{
    double before = interval();
    {
        Update update = sample();
        if (onUpdate_)
            onUpdate_(std::move(update));
    }
    giveBackMemory();
    if (timer_ && interval() != before)
        schedule();
}

void Sampler::start()
{
    queue_->async([this] {
        if (timer_)
            return;
        schedule();
        double began = clock_->uptime();
        publish();
        queue_->asyncAfter(secondPassWait(clock_->uptime() - began), [this] { publish(); });
    });
}

double Sampler::secondPassWait(double firstPassSeconds)
{
    if (!std::isfinite(firstPassSeconds) || firstPassSeconds < 0)
        return secondPassDelay;
    return std::max(secondPassDelay - firstPassSeconds, secondPassFloor);
}

void Sampler::stop()
{
    // Waiting on the queue also waits for the pass running on it, so the owner may free what its callback
    // touches as soon as this returns; a pass still due (the second one of start()) then calls nothing.
    queue_->sync([this] {
        if (timer_)
            timer_->cancel();
        timer_.reset();
        onUpdate_ = nullptr;
    });
}

void Sampler::setVisible(bool visible)
{
    queue_->async([this, visible] {
        if (visible == isVisible_)
            return;
        isVisible_ = visible;
        if (timer_)
            schedule();
        if (visible)
            publish();
    });
}

void Sampler::setVisibleInterval(double seconds)
{
    queue_->async([this, seconds] {
        options_.visibleInterval = std::isfinite(seconds) ? std::max(seconds, 1.0) : options_.visibleInterval;
        if (timer_)
            schedule();
    });
}

void Sampler::setHelperStats(std::vector<ProcessStatsWire> stats)
{
    std::uint64_t arrival = uptimeNanoseconds();
    queue_->async([this, stats = std::move(stats), arrival] {
        // Without the helper, other users' processes may need ps again from the next pass on.
        if (stats.empty())
            psNeeded_ = true;
        helper_.apply(stats, arrival);
    });
}

void Sampler::setNetworkDetail(bool on)
{
    queue_->async([this, on] {
        // Counted: several screens may want the detail at once, and one leaving must not end another's.
        const bool wasOn = networkDetailWanted_ > 0;
        networkDetailWanted_ = std::max(networkDetailWanted_ + (on ? 1 : -1), 0);
        if ((networkDetailWanted_ > 0) == wasOn)
            return;
        if (on) {
            readers_->refreshTraffic();
            return;
        }
        readers_->resetTraffic();
        lastNettop_ = 0;
        // Ports wanted by another screen go on being scanned; only traffic's own scans stop.
        if (!portsWanted_)
            ports_.clear();
    });
}

void Sampler::restoreTimeline(std::vector<Timeline::Minute> recorded, double currentMinute)
{
    queue_->async([this, recorded = std::move(recorded), currentMinute]() mutable {
        timeline_.restore(std::move(recorded), currentMinute);
    });
}

void Sampler::setPortsWanted(bool on)
{
    queue_->async([this, on] {
        portsWanted_ = on;
        if (!on && networkDetailWanted_ == 0)
            ports_.clear();
        lastPorts_ = never;
    });
}

Sampler::Update Sampler::sampleNow()
{
    Update update;
    queue_->sync([this, &update] {
        update = sample();
        giveBackMemory();
    });
    return update;
}

double Sampler::workSeconds()
{
    double work = 0;
    queue_->sync([this, &work] { work = work_; });
    return work;
}

std::uint64_t Sampler::uptimeNanoseconds() const
{
    double uptime = clock_->uptime();
    return uptime > 0 ? static_cast<std::uint64_t>(std::llround(uptime * 1e9)) : 0;
}

} // namespace quorvel
