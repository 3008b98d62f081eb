#include "QuorvelApp/Screens/Overview/ClockTime.hpp"

#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelCore/Format/Format.hpp"

namespace quorvel::clockTime {

std::string shortTime(double unixSeconds)
{
    static const std::string zone = DateText::localTimeZone();
    // "j" is the locale's preferred hour (12- or 24-hour) with its day-period marker where it has one.
    return DateText::formattedFromSkeleton(unixSeconds, "jmm", Format::locale().identifier, zone);
}

} // namespace quorvel::clockTime
