/*
 * Maps each readout kind to its title, its default style and its current reading. A reading pairs
 * the text for the panel with a level for the graph, where 1 means full height. An empty result
 * says the sample lacks that sensor or device, which callers must tell apart from a reading of
 * zero.
 */
#include "QuorvelApp/MenuBar/ReadoutKind.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::readouts {

// The array's length is part of its type, so listing another kind means changing the count in the
// declaration as well.
const std::array<ReadoutKind, 7>& allKinds()
{
    static const std::array<ReadoutKind, 7> kinds = {ReadoutKind::cpu,     ReadoutKind::memory,  ReadoutKind::temperature,
                                                     ReadoutKind::fans,    ReadoutKind::network, ReadoutKind::battery,
                                                     ReadoutKind::graphics};
    return kinds;
}

std::string title(ReadoutKind kind)
{
    switch (kind) {
    case ReadoutKind::cpu:
        return tr("CPU");
    case ReadoutKind::memory:
        return tr("Memory");
    case ReadoutKind::temperature:
        return tr("Temperature");
    case ReadoutKind::fans:
        return tr("Fans");
    case ReadoutKind::network:
        return tr("Network");
    case ReadoutKind::battery:
        return tr("Battery");
    case ReadoutKind::graphics:
        break;
    }
    // Graphics shares this return with any value outside the cases, so the function always has a
    // title to give.
    return tr("Graphics");
}

std::string title(ReadoutStyle style)
{
    return style == ReadoutStyle::text ? tr("Text") : tr("Graph");
}

ReadoutStyle defaultStyle(ReadoutKind kind)
{
    return kind == ReadoutKind::network || kind == ReadoutKind::graphics ? ReadoutStyle::graph : ReadoutStyle::text;
}

std::optional<Reading> reading(ReadoutKind kind, const SystemSample& sample)
{
    switch (kind) {
    case ReadoutKind::cpu:
        return Reading{"CPU " + Format::percent(sample.cpu.total, false), sample.cpu.total / 100};
    case ReadoutKind::memory: {
        // The floor of 1 avoids a division by zero when the sample reports no total. With 8 GB
        // used of 16 the level is 0.5.
        const double total = std::max<double>(1, static_cast<double>(sample.memory.total));
        return Reading{Format::memory(sample.memory.used), static_cast<double>(sample.memory.used) / total};
    }
    case ReadoutKind::temperature: {
        if (!sample.heat.cpuCelsius)
            return std::nullopt;
        const double celsius = *sample.heat.cpuCelsius;
        // The level is a share of 110 degrees, so 55 gives 0.5. It is not capped here, and hotter
        // readings go above 1.
        return Reading{std::to_string(static_cast<long long>(std::round(celsius))) + "\u00B0", celsius / 110};
    }
    case ReadoutKind::fans: {
        const std::optional<FanSample> fan = sample.heat.fastestFan();
        if (!fan)
            return std::nullopt;
        // Speeds are rounded to the nearest hundred, which keeps the text steady: 2349 reads as
        // 2300 and 2350 as 2400. The level comes from the fan's own fraction, so it still moves
        // when the text does not.
        const std::string text = fan->rpm < 100 ? tr("Fans off")
                                                : Format::grouped(std::round(fan->rpm / 100) * 100) + " rpm";
        return Reading{text, fan->fraction()};
    }
    case ReadoutKind::network: {
        if (!sample.network)
            return std::nullopt;
        const double in = sample.network->inBps;
        const double out = sample.network->outBps;
        const double larger = std::max(in, out);
        // Only the busier direction is shown, and a tie counts as incoming. With 2,000,000 in and
        // 1,000,000 out the arrow points down and the level is 0.4; from 5,000,000 upwards the
        // graph stays at full height.
        return Reading{std::string(in >= out ? "\u2193 " : "\u2191 ") + Format::rate(larger),
                       std::min(1.0, larger / 5'000'000)};
    }
    case ReadoutKind::battery:
        // A machine without a battery yields no reading, not an empty battery at 0 %.
        if (!sample.battery)
            return std::nullopt;
        return Reading{Format::percent(sample.battery->percent, false), sample.battery->percent / 100};
    case ReadoutKind::graphics:
        if (!sample.gpu)
            return std::nullopt;
        return Reading{"GPU " + Format::percent(sample.gpu->percent, false), sample.gpu->percent / 100};
    }
    return std::nullopt;
}

} // namespace quorvel::readouts
