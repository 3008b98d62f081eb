/*
 * Filters inhibitor records and turns them into sleep and idle holds. A list of sources is read
 * one by one, each list passes through the filter in holds, and the results are joined in source
 * order. Nothing is kept between calls, and a source that gives no list adds nothing without
 * stopping the others.
 */
#include "QuorvelCore/Readers/AssertionsReader.hpp"

#include <limits>
#include <string_view>

namespace quorvel {

std::vector<AssertionsReader::Hold> AssertionsReader::holds(const std::vector<Inhibitor>& inhibitors)
{
    std::vector<Hold> result;
    for (const Inhibitor& inhibitor : inhibitors) {
        // The record's pid is unsigned but Hold's is signed, so a value above 2147483647 is
        // dropped before the cast below could make it negative.
        if (inhibitor.mode != "block" ||
            inhibitor.pid > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
            continue;
        // "what" lists the held operations joined by ':' (for example "sleep:idle").
        std::string_view what = inhibitor.what;
        bool sleep = false;
        bool idle = false;
        // "sleep:idle" is cut into "sleep" and "idle"; the last part has no colon, which empties
        // the view and ends the loop. A repeated part still gives one hold.
        while (!what.empty()) {
            std::size_t colon = what.find(':');
            std::string_view part = what.substr(0, colon);
            sleep = sleep || part == "sleep";
            idle = idle || part == "idle";
            what = colon == std::string_view::npos ? std::string_view() : what.substr(colon + 1);
        }
        auto pid = static_cast<std::int32_t>(inhibitor.pid);
        // Without a process only the holder's own name can tell which app it is.
        const std::string app = pid == 0 ? inhibitor.who : std::string();
        if (sleep)
            result.push_back({pid, "PreventSystemSleep", inhibitor.why, app});
        if (idle)
            result.push_back({pid, "PreventUserIdleDisplaySleep", inhibitor.why, app});
    }
    return result;
}

std::vector<AssertionsReader::Hold> AssertionsReader::read(PowerHolds& source)
{
    auto inhibitors = source.list();
    if (!inhibitors)
        return {};
    return holds(*inhibitors);
}

std::vector<AssertionsReader::Hold> AssertionsReader::read(const std::vector<PowerHolds*>& sources)
{
    std::vector<Hold> all;
    for (PowerHolds* source : sources) {
        std::vector<Hold> some = read(*source);
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

} // namespace quorvel
