/*
 * Fills translated templates with the first look's day count, weekday and marker captions, and
 * with the page dots' position; nothing is kept between calls.
 */
#include "QuorvelApp/Onboarding/FirstLookTexts.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

#include <QDateTime>
#include <QLocale>

namespace quorvel::FirstLookTexts {

std::string title(const FirstLook& look)
{
    return trf("Here's what your Mac did in the last %lld days.", static_cast<long long>(look.days()));
}

std::string heading(const FirstLook& look)
{
    // A start on Monday at 23:00 becomes Tuesday 01:00, so the heading names Tuesday and not the
    // day that had one hour left.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(look.from) + 7200);
    const QString weekday = QLocale().dayName(start.date().dayOfWeek(), QLocale::LongFormat);
    return trf("CPU, %@ to now", weekday.toStdString());
}

std::string caption(const FirstLook& look)
{
    if (look.markers.empty())
        return tr("Share of your whole Mac, every half hour");
    std::string caption;
    for (const FirstLook::Marker& marker : look.markers) {
        // The separator goes in front of each marker but the first.
        if (!caption.empty())
            caption += " \u00B7 ";
        caption += std::to_string(marker.id) + " " + marker.caption;
    }
    return caption;
}

std::string pageDotsLabel(int current, int count)
{
    // current counts from 0: current 1 with count 3 gives "Step 2 of 3".
    return trf("Step %lld of %lld", static_cast<long long>(current + 1), static_cast<long long>(count));
}

} // namespace quorvel::FirstLookTexts
