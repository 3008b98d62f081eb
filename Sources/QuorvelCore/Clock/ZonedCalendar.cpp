/*
 * Answers the calendar questions for one named zone through ICU. Day arithmetic builds a fresh ICU
 * calendar per call, changes its fields and reads the moment back, while the UTC offset comes
 * straight from the zone object. ICU counts in milliseconds, so seconds are multiplied by 1000 on
 * the way in and divided on the way out.
 */
#include "QuorvelCore/Clock/ZonedCalendar.hpp"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cmath>

namespace quorvel {

namespace {

bool fitsTime(double seconds)
{
    return std::isfinite(seconds) && std::fabs(seconds) < 1e15;
}

// A Gregorian calendar in `zone` set to `unixSeconds`; null when ICU refuses either.
std::unique_ptr<icu::Calendar> calendarAt(const icu::TimeZone& zone, double unixSeconds)
{
    if (!fitsTime(unixSeconds))
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    // The root locale keeps the calendar independent of the machine's language settings.
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone, icu::Locale::getRoot(), status);
    if (U_FAILURE(status))
        return nullptr;
    calendar->setTime(unixSeconds * 1000.0, status);
    return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

std::optional<double> secondsOf(const icu::Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    UDate date = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return date / 1000.0;
}

} // namespace

std::unique_ptr<ZonedCalendar> ZonedCalendar::named(const std::string& zoneID)
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID)));
    // For an ID it does not know, ICU returns its unknown zone instead of null, so both are
    // checked.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return nullptr;
    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<ZonedCalendar>(new ZonedCalendar(std::move(zone)));
}

ZonedCalendar::ZonedCalendar(std::unique_ptr<icu::TimeZone> zone) : zone_(std::move(zone)) {}

// Defined here, where icu::TimeZone is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
ZonedCalendar::~ZonedCalendar() = default;

std::optional<double> ZonedCalendar::startOfDay(double unixSeconds) const
{
    auto calendar = calendarAt(*zone_, unixSeconds);
    if (!calendar)
        return std::nullopt;
    // Setting fields does not move the time yet; ICU recomputes it when secondsOf asks.
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    return secondsOf(*calendar);
}

std::optional<double> ZonedCalendar::addingDays(double unixSeconds, int days) const
{
    auto calendar = calendarAt(*zone_, unixSeconds);
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Adds calendar days, not 24-hour steps, so the local hour is kept across a daylight-saving
    // change where that hour exists.
    calendar->add(UCAL_DATE, days, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return secondsOf(*calendar);
}

std::optional<int> ZonedCalendar::secondsFromUTC(double unixSeconds) const
{
    if (!fitsTime(unixSeconds))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, daylight = 0;
    // false says the moment is given in UTC, not as local time. In a Berlin summer both parts are
    // 3,600,000, which makes 7200 seconds.
    zone_->getOffset(unixSeconds * 1000.0, false, raw, daylight, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return (raw + daylight) / 1000;
}

} // namespace quorvel
