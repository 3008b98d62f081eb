/*
 * Turns a chart's time range into the words shown for it and the two durations, in seconds, that
 * its history is charted with. The functions share no state and can be called in any order. Each
 * is a switch over the enum with a return after it for a value outside the cases: the text
 * functions then give an empty string, and the two durations fall back to the hour's.
 */
#include "QuorvelApp/Screens/PartScreens/PartRange.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

#include <cctype>

namespace quorvel::partRange {

std::string title(PartRange range)
{
    switch (range) {
    case PartRange::hour: return tr("1 Hour");
    case PartRange::day: return tr("24 Hours");
    case PartRange::week: return tr("7 Days");
    case PartRange::month: return tr("30 Days");
    }
    return {};
}

std::string phrase(PartRange range)
{
    switch (range) {
    case PartRange::hour: return tr("last hour");
    case PartRange::day: return tr("last 24 hours");
    case PartRange::week: return tr("last 7 days");
    case PartRange::month: return tr("last 30 days");
    }
    return {};
}

std::string heading(PartRange range)
{
    // An empty phrase must be caught before its first byte is read. The cast to unsigned char
    // keeps std::toupper defined where char is signed.
    std::string text = phrase(range);
    // Only an ASCII first letter changes; a translation that starts otherwise is shown as written.
    if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x80)
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

double span(PartRange range)
{
    switch (range) {
    case PartRange::hour: return 3600;
    case PartRange::day: return 86400;
    case PartRange::week: return 604800;
    case PartRange::month: return 2592000;
    }
    return 3600;
}

// Together with span this sets how many points a full line has: 3600 / 60 = 60 for the hour, 86400
// / 900 = 96 for the day, 84 for the week and 120 for the month. Change the two together, or the
// line's density changes with them.
double bucket(PartRange range)
{
    switch (range) {
    case PartRange::hour: return 60;
    case PartRange::day: return 900;
    case PartRange::week: return 7200;
    case PartRange::month: return 21600;
    }
    return 60;
}

} // namespace quorvel::partRange
