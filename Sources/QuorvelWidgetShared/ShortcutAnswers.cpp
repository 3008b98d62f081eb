// The sentences the shortcut command answers with, made from the widget snapshot.
#include "QuorvelWidgetShared/WidgetSnapshot.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel {
namespace {

// Rounded half away from zero; a value beyond the 64-bit range (only a hand-made file holds one) is held at
// its end, and NaN reads as 0.
long long rounded(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<long long>(std::round(std::clamp(value, -9.2e18, 9.2e18)));
}

} // namespace

std::string WidgetSnapshot::appNotOpen()
{
    return tr("Quorvel isn't open, so there is nothing current to report. Open it and run this again.");
}

std::optional<std::string> WidgetSnapshot::unavailable(const std::optional<WidgetSnapshot>& snapshot,
                                                       double now)
{
    if (!snapshot || snapshot->isStale(now))
        return appNotOpen();
    return std::nullopt;
}

std::string WidgetSnapshot::statusSentence() const
{
    std::vector<std::string> parts{
        trf("CPU %lld%%", rounded(cpuPercent)),
        trf("memory %@ of %@", widgetMemory(memoryUsed), widgetMemory(memoryTotal))};
    if (cpuCelsius)
        parts.push_back(trf("chip %lld\u00B0", rounded(*cpuCelsius)));
    std::string sentence = word + ". " + headline + (headline.ends_with(".") ? "" : ".") + " ";
    for (size_t i = 0; i < parts.size(); ++i)
        sentence += (i > 0 ? ", " : "") + parts[i];
    return sentence + ".";
}

std::string WidgetSnapshot::batteryReport() const
{
    if (batteries.empty())
        return tr("This Mac has no battery, and no connected device reports one.");
    std::string report;
    for (const Battery& battery : batteries) {
        if (!report.empty())
            report += " ";
        report += battery.percent > 20
                      ? trf("%@ is at %lld%%.", battery.name, battery.percent)
                      : trf("%@ is at %lld%%: charge it soon.", battery.name, battery.percent);
    }
    return report;
}

} // namespace quorvel
