/*
 * Answers the sampler's requests for machine and process readings, most of them from files below
 * `root_` or from the csi_ calls, which do not take `root_`. Readers held as members persist
 * between calls, while memory, battery and disk go through static reads. The ps and traffic
 * readers are made by their first refresh; until then their rows and rates come back empty, so a
 * refresh has to come first. A failed or absent reading is mostly an empty optional, which the
 * caller can tell from a real zero.
 */
#include "QuorvelCore/Sampling/LiveSamplerReaders.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelCore/Readers/BatteryReader.hpp"
#include "QuorvelCore/Readers/DiskReader.hpp"
#include "QuorvelCore/Readers/MemoryReader.hpp"
#include "QuorvelCore/Readers/PortsReader.hpp"
#include "QuorvelCore/Sampling/CommandName.hpp"

#include <sys/resource.h>
#include <unistd.h>

namespace quorvel {

// `root_` is declared ahead of the readers in the class, so it already holds the moved string when
// they are built from it; moving it below them would hand them an unset string. Flags and clock
// are kept as pointers and must outlive this object.
LiveSamplerReaders::LiveSamplerReaders(FeatureFlags& flags, const Clock& clock, std::string root)
    : flags_(&flags), clock_(&clock), root_(std::move(root)), cpu_(root_), cores_(root_), network_(clock),
      heat_(flags, root_), gpu_(flags, root_, clock)
{
}

std::optional<CPUSample> LiveSamplerReaders::cpu()
{
    CPUSample sample = cpu_.read();
    if (cpu_.lastReadFailed())
        return std::nullopt;
    return sample;
}

std::optional<MemorySample> LiveSamplerReaders::memory()
{
    return MemoryReader::readChecked(root_);
}

std::optional<BatterySample> LiveSamplerReaders::battery()
{
    return BatteryReader::read(root_);
}

std::optional<DiskSample> LiveSamplerReaders::disk()
{
    // Only the exact text "/" selects the data volume; another root is itself the path measured.
    return DiskReader::read(root_ == "/" ? DiskReader::dataVolumePath() : root_);
}

std::pair<std::optional<GPUSample>, SamplerReaders::GPUShares> LiveSamplerReaders::gpu()
{
    auto [sample, shares] = gpu_.read();
    return {sample, GPUShares(shares.begin(), shares.end())};
}

void LiveSamplerReaders::refreshPS()
{
    if (!ps_)
        ps_ = std::make_unique<PSFallback>(*clock_);
    ps_->refresh();
}

SamplerReaders::PSRows LiveSamplerReaders::psRows()
{
    PSRows rows;
    if (!ps_)
        return rows;
    // Copied by value, so a later refresh leaves rows already handed out unchanged.
    for (const auto& [pid, row] : ps_->rows())
        rows.emplace(pid, PSRow{row.cpuOfOneCore, row.rss});
    return rows;
}

void LiveSamplerReaders::refreshTraffic()
{
    if (!traffic_)
        traffic_ = std::make_unique<NettopReader>(*flags_, *clock_);
    traffic_->refresh();
}

SamplerReaders::TrafficRates LiveSamplerReaders::trafficRates()
{
    TrafficRates rates;
    if (!traffic_)
        return rates;
    for (const auto& [pid, rate] : traffic_->rates())
        rates.emplace(pid, TrafficRate{rate.inBps, rate.outBps});
    return rates;
}

void LiveSamplerReaders::resetTraffic()
{
    // The reader itself is kept, so the next refreshTraffic reuses it.
    if (traffic_)
        traffic_->reset();
}

std::vector<ListeningPort> LiveSamplerReaders::ports(const std::vector<ProcessSample>& processes)
{
    return ports_.read(processes);
}

bool LiveSamplerReaders::processesHidden()
{
    return csi_processes_hidden() != 0;
}

int LiveSamplerReaders::listProcesses(csi_proc* out, int capacity, bool wantThreads)
{
    return csi_list_processes(out, capacity, wantThreads ? 1 : 0);
}

int LiveSamplerReaders::processTotal()
{
    return csi_process_total();
}

std::optional<std::string> LiveSamplerReaders::executablePath(std::int32_t pid)
{
    std::optional<std::string> path =
        sysfile::readLink(sysfile::join(root_, "proc/" + std::to_string(pid) + "/exe"));
    if (!path || path->empty())
        return std::nullopt;
    // The kernel marks an executable replaced or removed since the process started.
    constexpr std::string_view deleted = " (deleted)";
    // The size test keeps the subtraction from wrapping and the result from becoming empty:
    // "/usr/bin/app (deleted)" goes from 22 characters to 12.
    if (path->size() > deleted.size() &&
        path->compare(path->size() - deleted.size(), deleted.size(), deleted) == 0)
        path->resize(path->size() - deleted.size());
    return path;
}

std::optional<std::string> LiveSamplerReaders::commandName(std::int32_t pid)
{
    // The first argument is all that is needed; a file name is at most 4,096 bytes with its folders.
    constexpr std::size_t firstArgumentLimit = 4096;
    std::optional<std::string> text =
        sysfile::read(sysfile::join(root_, "proc/" + std::to_string(pid) + "/cmdline"), firstArgumentLimit);
    if (!text)
        return std::nullopt;
    return CommandName::fromCommandLine(*text);
}

bool LiveSamplerReaders::readSelf(csi_proc& out)
{
    return csi_read_process(static_cast<std::int32_t>(getpid()), &out) == 1;
}

double LiveSamplerReaders::childrenCPUSeconds()
{
    // The system counts a child here only once it has ended and been waited for, so a ps run in
    // progress adds nothing yet.
    rusage usage{};
    if (getrusage(RUSAGE_CHILDREN, &usage) != 0)
        return 0;
    // 2 s and 500,000 µs give 2.5.
    auto seconds = [](const timeval& value) {
        return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void LiveSamplerReaders::waitForChildren()
{
    // A reader never made has no run to wait for.
    if (ps_)
        ps_->wait();
    if (traffic_)
        traffic_->wait();
}

} // namespace quorvel
