#pragma once
// A wall-clock moment as a time of day only, in the short time style of the display locale ("9:41 AM" in US
// English, "09:41" in German), or as its weekday alone, in this machine's time zone.

#include <string>

namespace quorvel::clockTime {

std::string shortTime(double unixSeconds);
// The abbreviated weekday name alone ("Mon" in English), in this machine's time zone.
std::string weekday(double unixSeconds);

} // namespace quorvel::clockTime
