// The sampler's resident memory at a steady process count: one sampler on a generated /proc tree of about
// 4,000 processes where a few short-lived ones come and go between passes (as commands and scripts do on a
// real machine), a pass every 2 seconds of a fake clock (as while a window is open), the program's resident
// size read after the first minute and after the tenth. A flat sampler ends its tenth minute within 5 % of
// its first; memory it first touches late, or that a pass frees and the next does not reuse, shows as growth.
#include "ProcFixture.hpp"

#include "CSysInfo/CSysInfo.h"
#include "Platform/Bundles/SystemApps.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Sampling/LiveSamplerReaders.hpp"
#include "QuorvelCore/Sampling/Sampler.hpp"
#include "Support/TestPaths.hpp"

#include <benchmark/benchmark.h>

#include <deque>
#include <random>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>

using namespace quorvel;
using namespace quorvel::bench;

namespace {

constexpr double period = 2.0;
constexpr int passesPerMinute = 30;
constexpr size_t processes = 4000;
// Up to this many short-lived processes live beside the steady ones, and up to churnPerPass of them end
// between two passes.
constexpr int mostShortLived = 80;
constexpr int churnPerPass = 10;

// Between two passes some short-lived processes end and new ones (new pids) start, so the count wanders
// within 2 % of the steady count.
class ShortLived {
public:
    explicit ShortLived(ProcFixture& fixture) : fixture_(fixture) {}

    void churn()
    {
        for (int ended = static_cast<int>(random_() % (churnPerPass + 1)); ended > 0 && !live_.empty(); --ended) {
            fixture_.end(live_.front());
            live_.pop_front();
        }
        size_t wanted = random_() % (mostShortLived + 1);
        while (live_.size() > wanted) {
            fixture_.end(live_.front());
            live_.pop_front();
        }
        while (live_.size() < wanted) {
            fixture_.start(nextPid_);
            live_.push_back(nextPid_);
            nextPid_ += 3;
        }
    }

private:
    ProcFixture& fixture_;
    std::minstd_rand random_{55};
    std::deque<int> live_;
    int nextPid_ = 1001; // beside the steady processes' 1000 + 3 × i
};

// VmRSS of this program, in megabytes.
double residentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Page faults of this program so far: what giving memory back costs, as pages are faulted in again.
long minorFaults()
{
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt : 0;
}

void steadyMemory(benchmark::State& state)
{
    ProcFixture fixture(processes);
    SettingsStore settings(std::filesystem::temp_directory_path() / "quorvel-steady-memory-absent.json");
    FeatureFlags flags(settings, [](const std::string&) {});
    std::vector<std::filesystem::path> guides = ProcessGuide::candidateFiles();
    guides.emplace_back(std::string(QUORVEL_SOURCE_DIR) + "/Resources/ProcessGuide/processes.json");
    std::shared_ptr<const ProcessGuide> guide = ProcessGuide::loadFirst(guides, "en");
    SystemApps apps = SystemApps::load();

    csi_set_root(fixture.root().c_str());
    for (auto _ : state) {
        FakeClock clock;
        Sampler::Environment environment;
        environment.readers = std::make_unique<LiveSamplerReaders>(flags, clock, fixture.root());
        environment.queue = makeDispatchSamplerQueue();
        environment.clock = &clock;
        Sampler sampler(guide, flags, Sampler::Options{}, apps.bundles, apps.rules, std::move(environment));
        ShortLived shortLived(fixture);
        auto minutes = [&](int count) {
            for (int pass = 0; pass < count * passesPerMinute; ++pass) {
                shortLived.churn();
                clock.advance(period);
                sampler.sampleNow();
            }
        };
        minutes(1);
        double first = residentMB();
        long faultsBefore = minorFaults();
        minutes(9);
        double tenth = residentMB();
        state.counters["faults_per_pass"] =
            static_cast<double>(minorFaults() - faultsBefore) / (9 * passesPerMinute);
        state.counters["rss_minute1_MB"] = first;
        state.counters["rss_minute10_MB"] = tenth;
        state.counters["growth_percent"] = first > 0 ? (tenth - first) / first * 100 : 0;
    }
    csi_set_root(nullptr);
}

} // namespace

BENCHMARK(steadyMemory)->Name("SteadyMemory/fixture4000")->Iterations(1)->Unit(benchmark::kMillisecond);
