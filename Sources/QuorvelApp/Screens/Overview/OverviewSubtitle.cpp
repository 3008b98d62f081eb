#include "QuorvelApp/Screens/Overview/OverviewSubtitle.hpp"

#include "QuorvelApp/Design/WholeNumber.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <cmath>

namespace quorvel::overviewSubtitle {

std::string text(bool hasData, double age)
{
    if (!hasData)
        return tr("Taking a first look…");
    // A snapshot from a clock set forward, or an age that is not a number, reads as fresh.
    if (!(age >= justNowBelow))
        return tr("Updated just now");
    return trf("Updated %lld seconds ago", wholeNumber::truncated(age));
}

} // namespace quorvel::overviewSubtitle
