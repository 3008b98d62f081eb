/*
 * Words the title and subtitle from plain values, with the missing-data case decided before any
 * count is used.
 */
#include "QuorvelApp/Screens/Apps/AppsScreenTexts.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel::AppsScreenTexts {

std::string title(AppsMode mode)
{
    return mode == AppsMode::allProcesses ? tr("All Processes") : tr("Apps");
}

std::string subtitle(bool hasData, AppsMode mode, std::size_t processCount, std::size_t appCount)
{
    if (!hasData)
        return tr("Reading your apps\u2026");
    // Grouped into text first, which is why both formats take it as %@; the doubled %% prints one
    // percent sign.
    const std::string count = Format::grouped(static_cast<double>(processCount));
    if (mode == AppsMode::allProcesses)
        return trf("%@ processes \u00B7 CPU is %% of one core", count);
    return trf("%@ processes in %lld apps", count, static_cast<long long>(appCount));
}

} // namespace quorvel::AppsScreenTexts
