#pragma once
// One process in one sampling pass, with everything the pass measured for it. Absent numbers were not
// measured (not zero).

#include "QuorvelCore/Model/CompactOptional.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"
#include "QuorvelCore/Model/RawValue.hpp"
#include "QuorvelShared/Json.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

struct ProcessSample {
    // Where the process's numbers came from.
    enum class Source {
        libproc, // read by the pass itself (the user's own processes)
        ps,      // the ps fallback: approximate CPU and resident size only
        helper,  // the privileged helper's statistics
    };

    // Ordered so that no field leaves padding behind it: a pass holds one sample per process.
    std::int32_t pid = 0;
    std::int32_t ppid = 0;
    std::uint32_t uid = 0;
    Source source = Source::libproc;
    // Microseconds since 1970; equal to ProcessKey::start.
    std::uint64_t startTime = 0;
    std::string name;
    std::optional<std::string> path;
    // The readings are CompactOptional (8 bytes, not std::optional's 16) for the same reason.
    // Percent of one core since the previous pass (a process on several cores exceeds 100).
    CompactOptional<double> cpuOfOneCore;
    // Percent of the whole machine, 0 to 100.
    CompactOptional<double> cpuShare;
    CompactOptional<std::uint64_t> footprint;
    CompactOptional<std::uint64_t> peakFootprint;
    CompactOptional<std::uint64_t> rssApprox;
    // Average power since the previous pass. Absent when no energy counter was read: on Linux there is no
    // per-process energy source, and a made-up 0 W would make any row look like the least hungry one.
    CompactOptional<double> watts;
    CompactOptional<double> gpuPercent;
    CompactOptional<double> diskReadBps;
    CompactOptional<double> diskWriteBps;
    // Present only while per-process network detail is on; set by the pass after creation.
    CompactOptional<double> netInBps;
    CompactOptional<double> netOutBps;
    CompactOptional<double> cpuSeconds;
    std::optional<int> threads;

    ProcessKey id() const { return ProcessKey{pid, startTime}; }
    // Footprint when known, else the ps fallback's resident size.
    std::optional<std::uint64_t> memory() const { return footprint ? footprint : rssApprox; }
    bool memoryIsApproximate() const { return !footprint && rssApprox.has_value(); }

    friend bool operator==(const ProcessSample&, const ProcessSample&) = default;

    json::Value toJson() const;
    static std::optional<ProcessSample> fromJson(const json::Value& value);
};

template <> struct RawValues<ProcessSample::Source> {
    static constexpr std::array<std::pair<ProcessSample::Source, std::string_view>, 3> table{{
        {ProcessSample::Source::libproc, "libproc"},
        {ProcessSample::Source::ps, "ps"},
        {ProcessSample::Source::helper, "helper"},
    }};
};

} // namespace quorvel
