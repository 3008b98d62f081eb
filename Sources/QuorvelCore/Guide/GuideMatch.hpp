#pragma once
// How a process matched the guide; held in memory only.

#include "QuorvelCore/Guide/GuideEntry.hpp"

#include <optional>
#include <string>

namespace quorvel {

struct GuideMatch {
    enum class Via { name, bundleID, path, parentApp };

    // Already filled in for the app the process was matched for.
    GuideEntry entry;
    Via via = Via::name;
    // The app the process is part of; set only when `via` is `parentApp`.
    std::optional<std::string> partOf;

    friend bool operator==(const GuideMatch&, const GuideMatch&) = default;
};

template <> struct RawValues<GuideMatch::Via> {
    static constexpr std::array<std::pair<GuideMatch::Via, std::string_view>, 4> table{{
        {GuideMatch::Via::name, "name"},
        {GuideMatch::Via::bundleID, "bundleID"},
        {GuideMatch::Via::path, "path"},
        {GuideMatch::Via::parentApp, "parentApp"},
    }};
};

} // namespace quorvel
