/*
 * Turns memory samples and app groups into the texts and row data the Memory screen draws, without
 * touching widgets or keeping state. Sizes go through Format and wording through the string table,
 * so the functions here mostly choose between cases and set the order of rows.
 */
#include "QuorvelApp/Screens/Memory/MemoryScreenContent.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>

namespace quorvel::memoryScreen {

std::string subtitle(std::uint64_t memoryBytes, MemoryPressure pressure, bool hasData)
{
    if (!hasData)
        return tr("Reading memory\u2026");
    std::string word;
    switch (pressure) {
    case MemoryPressure::normal: word = tr("normal"); break;
    case MemoryPressure::warning: word = tr("getting tight"); break;
    case MemoryPressure::critical: word = tr("out of room"); break;
    }
    return trf("%@ \u00B7 pressure %@", Format::memoryTotal(memoryBytes), word);
}

std::string inUseNumber(std::uint64_t used, bool hasData)
{
    return hasData ? Format::memoryParts(used).value : "\u2013";
}

std::string ofTotal(std::uint64_t memoryBytes)
{
    return trf("of %@", Format::memoryTotal(memoryBytes));
}

// The bar and the rows both follow this order. A segment of zero bytes still gets its entry, so
// the result always has five.
std::vector<SegmentRow> segments(const MemorySample& memory)
{
    auto row = [](Segment segment, std::string name, std::uint64_t bytes, std::string caption) {
        return SegmentRow{segment, std::move(name), bytes, Format::memory(bytes), std::move(caption)};
    };
    return {row(Segment::app, tr("App memory"), memory.app, tr("Your open apps and their data")),
            row(Segment::wired, tr("Wired"), memory.wired, tr("macOS itself, always kept in place")),
            row(Segment::compressed, tr("Compressed"), memory.compressed, tr("Squeezed to fit more in. Normal.")),
            row(Segment::cached, tr("Cached files"), memory.cached, tr("Recent files, freed when needed")),
            row(Segment::free, tr("Free"), memory.free, tr("Low is good: memory is in use"))};
}

// Warning and critical minutes both count as tight: 12 and 3 give 15, which is then formatted as a
// duration.
std::string tightFor(const PressureMinutes& minutes)
{
    const long long tight = minutes.warning + minutes.critical;
    return tight == 0 ? tr("Never") : Format::timeLeft(tight);
}

// Returns pointers into apps, which must outlive the result and stay unmodified. The stable sort
// keeps groups with equal memory in their incoming order, so ties don't swap places.
std::vector<const AppGroup*> usingTheMost(const std::vector<AppGroup>& apps)
{
    std::vector<const AppGroup*> rows;
    rows.reserve(apps.size());
    for (const AppGroup& group : apps)
        rows.push_back(&group);
    std::stable_sort(rows.begin(), rows.end(), [](const AppGroup* a, const AppGroup* b) { return a->memory > b->memory; });
    // Only a longer list is cut; four groups give four rows.
    if (rows.size() > 6)
        rows.resize(6);
    return rows;
}

std::string processCount(std::size_t count)
{
    return count == 1 ? tr("1 process") : trf("%lld processes", static_cast<long long>(count));
}

std::string memoryText(const AppGroup& group)
{
    const std::string size = Format::memory(group.memory);
    return group.memoryIsApproximate ? "\u2248" + size : size;
}

// A range of "week" at tick 12 gives "week-12", so a change in either one makes a new key.
std::string loadKey(std::string_view range, int historyTick)
{
    return std::string(range) + "-" + std::to_string(historyTick);
}

} // namespace quorvel::memoryScreen
