/*
 * Walks the cpu lines of /proc/stat text and folds their tick columns into CPUTicks. Both public
 * parsers share the line walker and the field parser; they differ in the label they accept,
 * exactly "cpu" for the total and anything longer for a core.
 */
#include "QuorvelCore/Readers/CPUTicks.hpp"

#include "QuorvelShared/TextParsing.hpp"

#include <charconv>

namespace quorvel {
namespace {

// Fields after the label: user nice system idle iowait irq softirq steal (guest guest_nice ignored).
std::optional<CPUTicks> parseFields(std::string_view rest)
{
    std::uint64_t field[8] = {};
    int count = 0;
    while (count < 8) {
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        if (rest.empty())
            break;
        auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), field[count]);
        if (error != std::errc())
            return std::nullopt;
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        ++count;
    }
    // Idle is the fourth column, so a shorter line is refused; later columns that are absent count
    // as 0.
    if (count < 4)
        return std::nullopt;
    // The values follow the member order user, system, idle, nice, not the column order: "20 1 5
    // 80 4 2 3 0" gives user 20, system 10, idle 84, nice 1.
    return CPUTicks{field[0], field[2] + field[5] + field[6] + field[7], field[3] + field[4], field[1]};
}

template <class Visit> void forEachCPULine(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        std::string_view line = TextParsing::takeLine(text);
        if (line.substr(0, 3) != "cpu")
            continue;
        std::size_t space = line.find(' ');
        if (space == std::string_view::npos)
            continue;
        visit(line.substr(0, space), line.substr(space));
    }
}

} // namespace

std::optional<CPUTicks> parseTotalTicks(std::string_view procStat)
{
    std::optional<CPUTicks> total;
    forEachCPULine(procStat, [&](std::string_view label, std::string_view rest) {
        if (label == "cpu" && !total)
            total = parseFields(rest);
    });
    return total;
}

std::vector<CPUTicks> parseCoreTicks(std::string_view procStat)
{
    std::vector<CPUTicks> cores;
    forEachCPULine(procStat, [&](std::string_view label, std::string_view rest) {
        if (label.size() > 3)
            if (auto ticks = parseFields(rest))
                cores.push_back(*ticks);
    });
    return cores;
}

} // namespace quorvel
