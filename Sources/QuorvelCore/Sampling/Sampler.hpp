#pragma once
// The engine's clock: one long-lived object that owns a serial queue with a repeating timer, the machine
// readers, the per-process bookkeeping, the grouper, the normal-busy detector, the verdict engine and the
// per-minute timeline. Every tick runs one pass and hands a Sampler::Update to the owner's callback, on the
// sampler queue.
//
// The period is the user's visible interval while the main window or the popover shows, the hidden interval
// otherwise, and the longer saving interval while hidden on battery or when the machine is hot. The first
// pass runs at start, a second one a second after the first started (at least half a second after it
// ended), then one every period.

#include "Platform/Bundles/AppPathRules.hpp"
#include "Platform/Bundles/BundleInfoProviding.hpp"
#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/Grouping/Grouper.hpp"
#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Sampling/HelperBatches.hpp"
#include "QuorvelCore/Sampling/ProcessList.hpp"
#include "QuorvelCore/Sampling/SamplerQueue.hpp"
#include "QuorvelCore/Sampling/SamplerReaders.hpp"
#include "QuorvelCore/Sampling/SelfMeter.hpp"
#include "QuorvelCore/Sampling/Timeline.hpp"
#include "QuorvelCore/Verdict/NormalBusyDetector.hpp"
#include "QuorvelCore/Verdict/Verdict.hpp"
#include "QuorvelCore/Verdict/VerdictEngine.hpp"
#include "QuorvelShared/ProcessStatsWire.hpp"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

class Sampler {
public:
    struct Options {
        // Seconds between passes while the main window or the popover is visible (the user's "checkEvery").
        double visibleInterval = 2;
        double hiddenInterval = 5;
        // While hidden on battery power or at a serious or critical thermal state.
        double hiddenSavingInterval = 10;
        // Multiplies the durations of normal-busy detection and the verdict's holds, never their levels.
        double timeScale = 1;
    };

    struct Update {
        Snapshot snapshot;
        Verdict verdict;
        // A copy of the timeline after this snapshot was recorded.
        Timeline timeline;
    };
    // The pass is handed over: a callback that keeps it takes it by value and moves it, one that only reads
    // it takes a const reference; neither copies it.
    using UpdateCallback = std::function<void(Update)>;

    // What a sampler runs on, for tests and tools that replace the machine or the queue.
    struct Environment {
        std::unique_ptr<SamplerReaders> readers;
        std::unique_ptr<SamplerQueue> queue;
        const Clock* clock = &SystemClock::shared();
        const Calendar* calendar = &LocalCalendar::shared();
        Timeline::MinuteStart minuteStart = Timeline::localMinuteStart;
    };

    // `rules` decide which app holds a path (the literal bundle rules when none; pass SystemApps' rules so
    // desktop apps get rows). Without readers or a queue in `environment`, it reads this machine on its own
    // queue. Does not start the timer.
    Sampler(std::shared_ptr<const ProcessGuide> guide, FeatureFlags& flags, Options options,
            std::shared_ptr<BundleInfoProviding> bundles, std::shared_ptr<const AppPathRules> rules,
            Environment environment);
    Sampler(std::shared_ptr<const ProcessGuide> guide, FeatureFlags& flags, Options options,
            std::shared_ptr<BundleInfoProviding> bundles,
            std::shared_ptr<const AppPathRules> rules = nullptr);
    // Waits for a pass in flight and its callback, then stops the queue: nothing runs after this returns.
    ~Sampler();
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

    // Set before start(); called on the sampler queue after every pass.
    void setOnUpdate(UpdateCallback callback) { onUpdate_ = std::move(callback); }

    // Each returns at once and works on the queue, but stop() waits for a pass in flight and drops the callback.
    void start();
    void stop();
    void setVisible(bool visible);
    void setVisibleInterval(double seconds);
    void setHelperStats(std::vector<ProcessStatsWire> stats);
    // Per-process network rates: each screen that turns them on turns them off again when it goes.
    void setNetworkDetail(bool on);
    void setPortsWanted(bool on);
    // Recorded minutes from before this run, for the timeline (Timeline::restore).
    void restoreTimeline(std::vector<Timeline::Minute> recorded, double currentMinute);

    // One pass run on the queue, waited for; the callback is not called. Never call from the queue.
    Update sampleNow();
    // Thread CPU seconds spent in passes so far.
    double workSeconds();

    // Cadences, in seconds of uptime since the reader last ran (visible, hidden).
    static constexpr double psVisible = 5, psHidden = 15;
    static constexpr double heatVisible = 5, heatHidden = 30;
    static constexpr double batteryAndDisk = 60;
    static constexpr double gpuHidden = 30;
    static constexpr double trafficVisible = 5;
    static constexpr double portsVisible = 10;
    // The second pass starts this long after the first one started, so the first CPU rates come about a
    // second after start however long the first pass took...
    static constexpr double secondPassDelay = 1.0;
    // ...but never sooner than this after the first pass ended: every process is read again at least half a
    // second after its first reading, so its rate spans 50 clock ticks (a 2 % step of one core), not the
    // few milliseconds between the end of a slow first pass and the start of the next.
    static constexpr double secondPassFloor = 0.5;
    // How long to wait after a first pass that took `firstPassSeconds` before the second one.
    static double secondPassWait(double firstPassSeconds);

private:
    static constexpr double never = -std::numeric_limits<double>::infinity();

    double interval() const;
    void schedule();
    void publish();
    Update sample();
    void readMachine(double now, bool visible);
    void readBatteryAndDisk();
    ProcessList::Result listProcesses(std::uint64_t nowNS, int cores, bool visible, bool trafficActive);
    // Fills `groups` with the final rows and returns the detector's result.
    NormalBusyDetector::Result group(const ProcessList::Result& list, double now,
                                     std::vector<AppGroup>& groups);
    Completeness completeness(const ProcessList::Result& list) const;
    // Process-wide, once: the allocator's thresholds stop following the largest block freed so far.
    static void fixAllocatorThresholds();
    void giveBackMemory();
    std::uint64_t uptimeNanoseconds() const;

    // Declared first so it is destroyed last; the destructor shuts it down before anything else goes.
    std::unique_ptr<SamplerQueue> queue_;
    std::unique_ptr<SamplerReaders> readers_;
    const Clock* clock_;
    const Calendar* calendar_;
    Timeline::MinuteStart minuteStart_;

    double work_ = 0;
    UpdateCallback onUpdate_;
    std::shared_ptr<const ProcessGuide> guide_;
    FeatureFlags* flags_;
    Grouper grouper_;
    Options options_;
    std::unique_ptr<SamplerQueue::Timer> timer_;
    bool isVisible_ = true;
    ProcessList processes_;
    std::uint64_t tick_ = 0;
    // Screens that want per-process network rates now.
    int networkDetailWanted_ = 0;
    bool portsWanted_ = false;
    HelperBatches helper_;
    std::vector<ListeningPort> ports_;
    double lastNettop_ = never;
    double lastPorts_ = never;
    NormalBusyDetector normalBusy_;
    VerdictEngine engine_;
    Timeline timeline_;
    std::set<std::string> promoted_;
    SystemSample system_;
    double lastPS_ = never;
    // Some process of the last listing fell back to ps (true before the first listing).
    bool psNeeded_ = true;
    // /proc hid other users' processes at the last listing (asked again before the first).
    bool hidden_ = false;
    double lastSlow_ = never;
    double lastMinute_ = never;
    double lastGPU_ = never;
    SamplerReaders::GPUShares gpuByPid_;
    SelfMeter self_;
};

} // namespace quorvel
