#pragma once
// The graphics processor: how busy it is and its memory from /sys/class/drm (gpu_busy_percent,
// mem_info_vram_used), and each process's share of GPU time from the DRM usage lines in /proc/<pid>/fdinfo
// (drm-engine-<name>: <ns> ns), deduplicated by device and client id. Finding which descriptors are GPU
// clients walks every process's fd folder, so that walk runs at most every rescanSeconds; in between only
// the known clients' fdinfo files are read.

#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/Model/GPUSample.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvel {

class GPUReader {
public:
    using Shares = std::unordered_map<std::int32_t, double>;
    // Accumulated GPU nanoseconds per process.
    using Times = std::unordered_map<std::int32_t, std::uint64_t>;
    static constexpr double rescanSeconds = 10.0;

    GPUReader(FeatureFlags& flags, std::string root = "/", const Clock& clock = SystemClock::shared())
        : flags_(&flags), root_(std::move(root)), clock_(&clock)
    {
    }

    // The sample (none when no device reports how busy it is) and each process's GPU percent since the
    // previous read (none on the first read; shares under 0.05 % left out, others capped at 100). A share
    // above 400 % means the source is misread: agxClients goes off for the run and the shares are dropped.
    std::pair<std::optional<GPUSample>, Shares> read();
    void setRoot(std::string root);

    // The whole-device sample from the drm class folder below the root.
    static std::optional<GPUSample> readDevices(const std::string& root);
    // GPU nanoseconds of one fdinfo text, with its client identity ("pdev/client-id"); absent when it is not
    // a DRM client.
    static std::optional<std::pair<std::string, std::uint64_t>> parseFdinfo(std::string_view text);
    // Shares from two time tables `seconds` apart; absent when a share exceeds 400 % (with that share).
    static Shares shares(const Times& previous, const Times& current, double seconds, double& worst);

private:
    Times readTimes();
    void rescanClients();

    FeatureFlags* flags_;
    std::string root_;
    const Clock* clock_;
    Times previous_;
    std::optional<double> previousAt_;
    // pid → fd numbers that are DRM clients, from the last rescan.
    std::map<std::int32_t, std::vector<std::string>> clients_;
    std::optional<double> scannedAt_;
};

} // namespace quorvel
