#pragma once
// The measured answer to "did the fix help?".

#include "QuorvelCore/Fixes/FixMetrics.hpp"
#include "QuorvelCore/Model/RawValue.hpp"
#include "QuorvelShared/Json.hpp"

#include <optional>

namespace quorvel {

struct FixResult {
    enum class Outcome { improved, unchanged };

    FixMetrics before;
    FixMetrics after;
    Outcome outcome = Outcome::unchanged;
    // Seconds watched after settling, rounded half away from zero.
    long long watchedSeconds = 0;

    friend bool operator==(const FixResult&, const FixResult&) = default;

    json::Value toJson() const;
    static std::optional<FixResult> fromJson(const json::Value& value);
};

template <> struct RawValues<FixResult::Outcome> {
    static constexpr std::array<std::pair<FixResult::Outcome, std::string_view>, 2> table{{
        {FixResult::Outcome::improved, "improved"},
        {FixResult::Outcome::unchanged, "unchanged"},
    }};
};

} // namespace quorvel
