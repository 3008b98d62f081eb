/*
 * Picks the newest events for the row and words the sentence for a day without any.
 */
#include "QuorvelApp/Screens/Overview/EarlierTodayCards.hpp"

#include "QuorvelApp/Design/ClockTime.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel::earlierToday {

std::vector<VerdictEvent> cards(const std::vector<VerdictEvent>& events)
{
    // The comparison guards the unsigned subtraction, which would wrap for fewer than three
    // events. Five events skip two and keep the last three in order.
    const std::size_t skipped = events.size() > columns ? events.size() - columns : 0;
    return {events.begin() + static_cast<std::ptrdiff_t>(skipped), events.end()};
}

std::string nothingToReport(double startedAt)
{
    return trf("Nothing to report since Quorvel started watching at %@.", clockTime::shortTime(startedAt));
}

} // namespace quorvel::earlierToday
