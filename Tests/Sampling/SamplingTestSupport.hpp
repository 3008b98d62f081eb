/*
 * Lets a test drive the sampler step by step, with no threads, real time or system readings.
 * SamplerRig hands a FakeReaders and a ManualQueue over to the Sampler and keeps plain pointers to
 * both, so a test can change the readings and release the work while the sampler owns them. Work
 * goes into ready or delayed and waits for run(), runDelayed() or fire(); a pass then reads the
 * fakes, and its update reaches updates through the callback. The clock moves only when a test
 * advances it, and running delayed work or firing a timer does not touch it.
 */
#pragma once
// Scaffolding for the sampler's tests: a queue run by hand with its timer and delayed work in view, readers
// that return scripted readings and count their calls, and a sampler built over both with a fake clock.

#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Sampling/Sampler.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::testing {

// Everything handed in is stored in public lists that tests may inspect. Nothing runs on its own,
// except that sync() calls its work at once.
class ManualQueue final : public SamplerQueue {
public:
    struct Schedule {
        double delay = 0;
        double interval = 0;
        double leeway = 0;
        friend bool operator==(const Schedule&, const Schedule&) = default;
    };
    // Shared by the queue and the timer handle it gave out, so a test can still see the schedule
    // and the cancelled flag after the handle is gone.
    struct TimerState {
        std::function<void()> handler;
        std::optional<Schedule> schedule;
        bool cancelled = false;
    };

    // Destroying the handle does not mark the state as cancelled. Only cancel() does, so a timer
    // dropped without it still counts as armed.
    class ManualTimer final : public Timer {
    public:
        explicit ManualTimer(std::shared_ptr<TimerState> state) : state_(std::move(state)) {}
        void schedule(double delay, double interval, double leeway) override
        {
            state_->schedule = Schedule{delay, interval, leeway};
        }
        // Handler and schedule stay in place; the flag alone makes armed() pass this timer over.
        void cancel() override { state_->cancelled = true; }

    private:
        std::shared_ptr<TimerState> state_;
    };

    void async(std::function<void()> work) override { ready.push_back(std::move(work)); }
    void asyncAfter(double seconds, std::function<void()> work) override
    {
        // The seconds are kept for tests to check. They neither order the work nor hold it back.
        delayed.push_back({seconds, std::move(work)});
    }
    std::unique_ptr<Timer> makeTimer(std::function<void()> handler) override
    {
        auto state = std::make_shared<TimerState>();
        state->handler = std::move(handler);
        timers.push_back(state);
        return std::make_unique<ManualTimer>(state);
    }
    // Runs inside the caller, ahead of anything still waiting in ready. A test that needs the
    // queued work done first has to call run() before.
    void sync(std::function<void()> work) override { work(); }
    // Waiting work is dropped without being run. A timer handle still held keeps its own state,
    // but armed() no longer finds it.
    void shutdown() override
    {
        ready.clear();
        delayed.clear();
        timers.clear();
    }

    // Runs the work handed in so far, and what that work hands in.
    void run()
    {
        while (!ready.empty()) {
            // Moved out and popped before the call, because the work may itself push to ready. The
            // loop then picks up those additions as well.
            auto work = std::move(ready.front());
            ready.pop_front();
            work();
        }
    }
    // Runs the delayed work (the second pass after start).
    void runDelayed()
    {
        // The list is taken out whole first, since the work may call asyncAfter and would
        // otherwise grow the vector being walked. Such additions land in the emptied list and wait
        // for the next runDelayed.
        auto due = std::move(delayed);
        delayed.clear();
        for (auto& [seconds, work] : due)
            work();
        run();
    }
    // The timer that is armed now (the last one made and not cancelled).
    std::shared_ptr<TimerState> armed() const
    {
        // Searched from the newest back, so a replacement timer wins over older ones. The result
        // may be a timer that was made but not yet scheduled, with an empty schedule.
        for (auto it = timers.rbegin(); it != timers.rend(); ++it)
            if (!(*it)->cancelled)
                return *it;
        return nullptr;
    }
    void fire()
    {
        // This copy of the pointer keeps the handler alive while it runs, even if the pass cancels
        // or replaces the timer.
        auto timer = armed();
        // A failed ASSERT returns from fire() only; the calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE(timer);
        timer->handler();
        run();
    }

    std::deque<std::function<void()>> ready;
    std::vector<std::pair<double, std::function<void()>>> delayed;
    std::vector<std::shared_ptr<TimerState>> timers;
};

// One scripted process record.
inline csi_proc record(std::int32_t pid, std::uint64_t startUsec, bool own = true, std::uint64_t cpuNS = 0,
                       const char* name = "worker")
{
    // Zeroed first, so the name copied below always ends in a zero byte: strncpy is given one byte
    // less than the field and adds none itself when the name is too long.
    csi_proc r{};
    r.pid = pid;
    r.ppid = 1;
    // With own false the record has uid 0, no usage or I/O flags, and zero CPU and footprint,
    // whatever cpuNS was passed.
    r.uid = own ? 1000 : 0;
    r.start_usec = startUsec;
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.has_rusage = own;
    r.has_io = own;
    // Stays -1 unless listProcesses is asked for threads and fills in a count.
    r.threads = -1;
    if (own) {
        r.cpu_ticks = cpuNS;
        r.footprint = 10'000'000;
        r.peak_footprint = 12'000'000;
    }
    return r;
}

// Tests script the readings through the public fields and may change them between passes. Most
// readers count under a name in calls, and executablePath counts per pid in pathCalls, so a test
// can tell how often the sampler asked.
class FakeReaders final : public SamplerReaders {
public:
    std::optional<CPUSample> cpu() override
    {
        ++calls["cpu"];
        return cpuSample;
    }
    std::vector<double> cores() override
    {
        ++calls["cores"];
        return {10, 20};
    }
    std::optional<MemorySample> memory() override
    {
        ++calls["memory"];
        return memorySample;
    }
    std::optional<NetworkSample> network() override
    {
        ++calls["network"];
        return NetworkSample{};
    }
    HeatSample heat() override
    {
        ++calls["heat"];
        HeatSample sample;
        // The full heat read and the cheap thermal() share one field, so they cannot disagree, but
        // they are counted separately.
        sample.thermal = thermalLevel;
        return sample;
    }
    ThermalLevel thermal() override
    {
        ++calls["thermal"];
        return thermalLevel;
    }
    std::optional<BatterySample> battery() override
    {
        ++calls["battery"];
        return batterySample;
    }
    std::optional<DiskSample> disk() override
    {
        ++calls["disk"];
        return DiskSample{500'000'000'000ull, 200'000'000'000ull};
    }
    std::pair<std::optional<GPUSample>, GPUShares> gpu() override
    {
        ++calls["gpu"];
        return {GPUSample{}, gpuShares};
    }
    bool processesHidden() override { return hidden; }
    bool heatAnswered() override { return heatSource; }
    void refreshPS() override { ++calls["ps"]; }
    PSRows psRows() override { return rows; }
    void refreshTraffic() override { ++calls["traffic"]; }
    TrafficRates trafficRates() override { return traffic; }
    void resetTraffic() override
    {
        ++calls["resetTraffic"];
        // The scripted rates are emptied too, so trafficRates() returns nothing until the test
        // fills them again.
        traffic.clear();
    }
    std::vector<ListeningPort> ports(const std::vector<ProcessSample>&) override
    {
        ++calls["ports"];
        ListeningPort port;
        port.port = 8080;
        return {port};
    }
    int listProcesses(csi_proc* out, int capacity, bool wantThreads) override
    {
        ++calls["list"];
        // Runs before the records are copied, so a hook can change processes for this very listing
        // or advance the clock as if the listing took time. An empty std::function would throw if
        // called, hence the check.
        if (onList)
            onList();
        // Counted in addition to "list", which tells listings with threads from those without.
        if (wantThreads)
            ++calls["threads"];
        int count = 0;
        for (const csi_proc& r : processes) {
            // Never writes past the caller's buffer. With 5 records and room for 3 it returns 3,
            // while processTotal() still says 5.
            if (count == capacity)
                break;
            out[count] = r;
            // Only the copy gets the count, and only for records with usage; the script keeps its
            // -1.
            if (wantThreads && r.has_rusage)
                out[count].threads = 4;
            ++count;
        }
        return count;
    }
    int processTotal() override { return static_cast<int>(processes.size()); }
    std::int32_t responsiblePid(std::int32_t pid) override
    {
        ++calls["responsible"];
        auto found = responsible.find(pid);
        return found == responsible.end() ? -1 : found->second;
    }
    std::optional<std::string> executablePath(std::int32_t pid) override
    {
        // Counted before the lookup, so a pid without a path shows repeated questions as well.
        ++pathCalls[pid];
        auto found = paths.find(pid);
        if (found == paths.end())
            return std::nullopt;
        return found->second;
    }
    std::optional<std::string> commandName(std::int32_t pid) override
    {
        auto found = commandNames.find(pid);
        if (found == commandNames.end())
            return std::nullopt;
        return found->second;
    }
    bool readSelf(csi_proc& out) override
    {
        // An empty self plays a failed read and leaves out untouched.
        if (!self)
            return false;
        out = *self;
        return true;
    }
    double childrenCPUSeconds() override { return childrenCPU; }

    std::unordered_map<std::int32_t, std::string> commandNames;
    std::vector<csi_proc> processes;
    std::function<void()> onList;
    std::optional<CPUSample> cpuSample = CPUSample{5, 3, 2, 0.5, {}};
    std::optional<MemorySample> memorySample = MemorySample{16'000'000'000ull, 8'000'000'000ull};
    ThermalLevel thermalLevel = ThermalLevel::nominal;
    std::optional<BatterySample> batterySample;
    GPUShares gpuShares;
    PSRows rows;
    // /proc hides other users' processes (hidepid): only then does ps run.
    bool hidden = false;
    // Some heat source answered the full heat read.
    bool heatSource = true;
    TrafficRates traffic;
    std::map<std::int32_t, std::int32_t> responsible;
    std::map<std::int32_t, std::string> paths;
    std::map<std::int32_t, int> pathCalls;
    std::optional<csi_proc> self;
    double childrenCPU = 0;
    std::map<std::string, int> calls;
};

class NoBundles final : public BundleInfoProviding {
public:
    std::optional<BundleInfo> info(const std::string&) override { return std::nullopt; }
};

// A sampler over FakeReaders and a ManualQueue on a fake clock, with the updates it delivered.
struct SamplerRig {
    // The process id and a running number make the settings file name differ between test
    // processes running side by side and between rigs in one process.
    explicit SamplerRig(Sampler::Options options = {})
        : settingsFile(std::filesystem::temp_directory_path() /
                       ("quorvel-sampling-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++) +
                        ".json")),
          settings(settingsFile), flags(settings, [](const std::string&) {})
    {
        auto fakeReaders = std::make_unique<FakeReaders>();
        auto manualQueue = std::make_unique<ManualQueue>();
        // Taken before the moves below, which leave both unique_ptrs null. The objects then belong
        // to the sampler's side, so these pointers must not be used once the sampler is gone.
        readers = fakeReaders.get();
        queue = manualQueue.get();
        Sampler::Environment environment;
        environment.readers = std::move(fakeReaders);
        environment.queue = std::move(manualQueue);
        environment.clock = &clock;
        environment.calendar = &calendar;
        // Plain rounding down to 60 seconds, with no time zone: 125 gives 120.
        environment.minuteStart = [](double at) { return std::optional<double>(std::floor(at / 60) * 60); };
        sampler = std::make_unique<Sampler>(ProcessGuide::empty(), flags, options,
                                            std::make_shared<NoBundles>(), nullptr, std::move(environment));
        // Capturing this is sound because a rig can be neither copied nor moved: it has a
        // unique_ptr member and declares its destructor.
        sampler->setOnUpdate([this](const Sampler::Update& update) { updates.push_back(update); });
    }
    ~SamplerRig()
    {
        // The sampler goes first, by hand. Members are destroyed in reverse order, so updates,
        // which the callback writes to, would otherwise be gone before it.
        sampler.reset();
        std::error_code ignored;
        // The overload with an error code does not throw, which matters in a destructor, where an
        // exception would end the program.
        std::filesystem::remove(settingsFile, ignored);
    }

    // One pass through sampleNow after moving the clock.
    Sampler::Update passAfter(double seconds)
    {
        clock.advance(seconds);
        return sampler->sampleNow();
    }
    // The result points into update and is valid only as long as that object, so do not pass a
    // temporary. It is null when no app group holds the pid.
    const ProcessSample* process(const Sampler::Update& update, std::int32_t pid) const
    {
        for (const AppGroup& group : update.snapshot.apps)
            for (const ProcessSample& p : group.processes)
                if (p.pid == pid)
                    return &p;
        return nullptr;
    }

    static int& counter()
    {
        static int value = 0;
        return value;
    }

    // The order of these members matters: settings opens settingsFile and flags takes settings,
    // and members are initialised in the order declared here.
    std::filesystem::path settingsFile;
    SettingsStore settings;
    FeatureFlags flags;
    FakeClock clock;
    FixedOffsetCalendar calendar;
    FakeReaders* readers = nullptr;
    ManualQueue* queue = nullptr;
    std::unique_ptr<Sampler> sampler;
    std::vector<Sampler::Update> updates;
};

} // namespace quorvel::testing
