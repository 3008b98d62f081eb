#include "QuorvelCore/Format/DateText.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace quorvel {
namespace {

// One formatter kept for many moments writes each moment as a fresh call would, in its own locale and zone.
TEST(DateText, AKeptSkeletonFormatterWritesEveryMomentAsAFreshCallDoes)
{
    struct Case {
        const char* locale;
        const char* zone;
        double at;
        const char* text;
    };
    const DateText::SkeletonFormatter us("jmm", "en_US", "UTC");
    const DateText::SkeletonFormatter de("jmm", "de", "Europe/Berlin");
    for (const Case& c : {Case{"en_US", "UTC", 0, "12:00\u202fAM"}, Case{"en_US", "UTC", 13.5 * 3600, "1:30\u202fPM"},
                          Case{"de", "Europe/Berlin", 13.5 * 3600, "14:30"}, Case{"de", "Europe/Berlin", 0, "01:00"}}) {
        const DateText::SkeletonFormatter& kept = std::string(c.locale) == "de" ? de : us;
        const std::string fresh = DateText::formattedFromSkeleton(c.at, "jmm", c.locale, c.zone);
        EXPECT_EQ(kept.format(c.at), fresh) << c.locale << " " << c.at;
        EXPECT_EQ(fresh, c.text); // ICU 72 puts a narrow no-break space before the day period
    }
    EXPECT_EQ(us.format(std::nan("")), "");
    EXPECT_EQ(us.format(std::numeric_limits<double>::infinity()), "");
}

} // namespace
} // namespace quorvel
