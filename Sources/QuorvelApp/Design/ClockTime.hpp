#pragma once
// A wall-clock moment as a time of day only, in the short time style of the display locale ("9:41 AM" in US
// English, "09:41" in German), or as its weekday alone, in this machine's time zone.

#include <string>

namespace quorvel::clockTime {

std::string shortTime(double unixSeconds);
// The abbreviated weekday name alone ("Mon" in English), in this machine's time zone.
std::string weekday(double unixSeconds);
// The day of the month with the abbreviated month, in the locale's order ("Mar 4", "4. März").
std::string dayMonth(double unixSeconds);
// The abbreviated weekday and the short time ("Mon 9:41 AM").
std::string weekdayTime(double unixSeconds);
// The abbreviated weekday, day, abbreviated month and short time ("Mon, Mar 4, 9:41 AM").
std::string weekdayDateTime(double unixSeconds);
// The full weekday name ("Monday" in English), in this machine's time zone.
std::string fullWeekday(double unixSeconds);

} // namespace quorvel::clockTime
