#pragma once
// The time range a part screen charts, with the words its picker and sentences use, how far back it reaches
// and the bucket length its history queries ask for. Each screen offers its own subset, in this order.

#include "QuorvelCore/Model/RawValue.hpp"

#include <string>

namespace quorvel {

enum class PartRange { hour, day, week, month };

template <> struct RawValues<PartRange> {
    static constexpr std::array<std::pair<PartRange, std::string_view>, 4> table{{
        {PartRange::hour, "hour"},
        {PartRange::day, "day"},
        {PartRange::week, "week"},
        {PartRange::month, "month"},
    }};
};

namespace partRange {

// The picker's label: "1 Hour", "24 Hours", "7 Days", "30 Days".
std::string title(PartRange range);
// Lower case, to complete sentences: "last hour", "last 24 hours", …
std::string phrase(PartRange range);
// The phrase as a heading: its first character upper-cased ("Last 7 days").
std::string heading(PartRange range);
// Seconds back from now that the chart and its queries start.
double span(PartRange range);
// Seconds per history point.
double bucket(PartRange range);

} // namespace partRange

} // namespace quorvel
