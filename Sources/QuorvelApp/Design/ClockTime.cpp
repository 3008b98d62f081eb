#include "QuorvelApp/Design/ClockTime.hpp"

#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelCore/Format/Format.hpp"

#include <memory>

namespace quorvel::clockTime {

namespace {

// Every redraw writes several moments; the locale's pattern is worked out once per locale and skeleton.
template <int Which> std::string formatted(double unixSeconds, const char* skeleton)
{
    static const std::string zone = DateText::localTimeZone();
    thread_local std::string locale;
    thread_local std::unique_ptr<DateText::SkeletonFormatter> formatter;
    const std::string& current = Format::locale().identifier;
    if (!formatter || locale != current) {
        formatter = std::make_unique<DateText::SkeletonFormatter>(skeleton, current, zone);
        locale = current;
    }
    return formatter->format(unixSeconds);
}

} // namespace

std::string shortTime(double unixSeconds)
{
    // "j" is the locale's preferred hour (12- or 24-hour) with its day-period marker where it has one.
    return formatted<0>(unixSeconds, "jmm");
}

std::string weekday(double unixSeconds)
{
    return formatted<1>(unixSeconds, "EEE");
}

std::string dayMonth(double unixSeconds)
{
    return formatted<2>(unixSeconds, "dMMM");
}

std::string weekdayTime(double unixSeconds)
{
    return formatted<3>(unixSeconds, "EEEjmm");
}

std::string weekdayDateTime(double unixSeconds)
{
    return formatted<4>(unixSeconds, "EEEdMMMjmm");
}

std::string fullWeekday(double unixSeconds)
{
    return formatted<5>(unixSeconds, "EEEE");
}

} // namespace quorvel::clockTime
