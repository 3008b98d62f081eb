#pragma once
// The sampler's readers on this machine (or on a fixture tree below `root`): CSysInfo for processes, the
// machine readers for the rest. The ps and traffic readers start only when first asked for.

#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/Readers/CPUReader.hpp"
#include "QuorvelCore/Readers/CoreReader.hpp"
#include "QuorvelCore/Readers/GPUReader.hpp"
#include "QuorvelCore/Readers/HeatReader.hpp"
#include "QuorvelCore/Readers/NettopReader.hpp"
#include "QuorvelCore/Readers/NetworkReader.hpp"
#include "QuorvelCore/Readers/PSFallback.hpp"
#include "QuorvelCore/Readers/PortsReader.hpp"
#include "QuorvelCore/Sampling/SamplerReaders.hpp"

#include <memory>
#include <string>

namespace quorvel {

class LiveSamplerReaders final : public SamplerReaders {
public:
    // `root` is "/" for the machine. CSysInfo's own root is process-wide and set by the caller
    // (csi_set_root) when it is not "/".
    LiveSamplerReaders(FeatureFlags& flags, const Clock& clock, std::string root = "/");

    std::optional<CPUSample> cpu() override;
    std::vector<double> cores() override { return cores_.read(); }
    std::optional<MemorySample> memory() override;
    std::optional<NetworkSample> network() override { return network_.read(); }
    HeatSample heat() override { return heat_.read(); }
    ThermalLevel thermal() override { return heat_.thermal(); }
    bool heatAnswered() override { return heat_.answered(); }
    std::optional<BatterySample> battery() override;
    std::optional<DiskSample> disk() override;
    std::pair<std::optional<GPUSample>, GPUShares> gpu() override;

    void refreshPS() override;
    PSRows psRows() override;
    void refreshTraffic() override;
    TrafficRates trafficRates() override;
    void resetTraffic() override;
    std::vector<ListeningPort> ports(const std::vector<ProcessSample>& processes) override;

    bool processesHidden() override;
    int listProcesses(csi_proc* out, int capacity, bool wantThreads) override;
    int processTotal() override;
    std::int32_t responsiblePid(std::int32_t pid) override { return csi_responsible_pid(pid); }
    std::optional<std::string> executablePath(std::int32_t pid) override;
    std::optional<std::string> commandName(std::int32_t pid) override;
    bool readSelf(csi_proc& out) override;
    double childrenCPUSeconds() override;

    // Waits for ps and traffic runs in progress (shutdown, tests).
    void waitForChildren();

private:
    FeatureFlags* flags_;
    const Clock* clock_;
    std::string root_;
    CPUReader cpu_;
    CoreReader cores_;
    NetworkReader network_;
    HeatReader heat_;
    GPUReader gpu_;
    PortsReader ports_;
    std::unique_ptr<PSFallback> ps_;
    std::unique_ptr<NettopReader> traffic_;
};

} // namespace quorvel
