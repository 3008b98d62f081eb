#include "QuorvelApp/Screens/Overview/ClockTime.hpp"

#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelCore/Format/Format.hpp"

#include <memory>

namespace quorvel::clockTime {

std::string shortTime(double unixSeconds)
{
    static const std::string zone = DateText::localTimeZone();
    // Every redraw of the overview writes several times; the locale's pattern is worked out once per locale.
    thread_local std::string locale;
    thread_local std::unique_ptr<DateText::SkeletonFormatter> formatter;
    const std::string& current = Format::locale().identifier;
    if (!formatter || locale != current) {
        // "j" is the locale's preferred hour (12- or 24-hour) with its day-period marker where it has one.
        formatter = std::make_unique<DateText::SkeletonFormatter>("jmm", current, zone);
        locale = current;
    }
    return formatter->format(unixSeconds);
}

} // namespace quorvel::clockTime
