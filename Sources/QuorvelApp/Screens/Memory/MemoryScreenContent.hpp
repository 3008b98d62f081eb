#pragma once
// What the Memory screen says besides its verdict: the subtitle, the memory's total, the five
// segments of "What's in memory", the rows of the groups using the most and the "Tight" figure. Qt-free.

#include "QuorvelCore/History/HistoryQueryResults.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/MemorySample.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::memoryScreen {

// "23.5 GB · pressure normal" (the total as every screen names it), or "Reading memory…" before data.
std::string subtitle(std::uint64_t memoryBytes, MemoryPressure pressure, bool hasData);

// The "In use" figure without its unit ("11.0"), or an en dash before data.
std::string inUseNumber(std::uint64_t used, bool hasData);
// "of 23.5 GB".
std::string ofTotal(std::uint64_t memoryBytes);

enum class Segment { app, wired, compressed, cached, free };
struct SegmentRow {
    Segment segment;
    std::string name;
    std::uint64_t bytes = 0;
    std::string size;
    std::string caption;
};
// The five segments, in bar and row order.
std::vector<SegmentRow> segments(const MemorySample& memory);

// "Never", or how long pressure was tight over the range.
std::string tightFor(const PressureMinutes& minutes);

// The groups using the most memory: at most six, largest first, equal sizes in snapshot order.
std::vector<const AppGroup*> usingTheMost(const std::vector<AppGroup>& apps);
// "1 process", "3 processes".
std::string processCount(std::size_t count);
// The group's memory, "≈" in front when it is an estimate.
std::string memoryText(const AppGroup& group);

std::string loadKey(std::string_view range, int historyTick);

} // namespace quorvel::memoryScreen
