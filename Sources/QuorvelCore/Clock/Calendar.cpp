/*
 * Converts Unix seconds into local midnights, shifted days and clock hours, by the C library's
 * zone rules or by arithmetic on a fixed offset. Moments that fitsTime refuses come back absent
 * before they are converted. hourOfDay is shared: it asks the concrete calendar only for its
 * offset and works out the hour itself.
 */
#include "QuorvelCore/Clock/Calendar.hpp"

#include <cmath>
#include <ctime>

namespace quorvel {

namespace {

bool fitsTime(double seconds)
{
    // Keeps the later casts to time_t in range; below 1e15 a double also still holds whole seconds
    // exactly.
    return std::isfinite(seconds) && std::fabs(seconds) < 1e15;
}

} // namespace

std::optional<double> LocalCalendar::startOfDay(double unixSeconds) const
{
    if (!fitsTime(unixSeconds))
        return std::nullopt;
    time_t whole = static_cast<time_t>(std::floor(unixSeconds));
    tm local{};
    if (!localtime_r(&whole, &local))
        return std::nullopt;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // -1 makes mktime work out daylight-saving time for the new local time; the original moment's
    // flag may not hold there.
    local.tm_isdst = -1;
    time_t midnight = mktime(&local);
    if (midnight == time_t(-1))
        return std::nullopt;
    return static_cast<double>(midnight);
}

std::optional<double> LocalCalendar::addingDays(double unixSeconds, int days) const
{
    if (!fitsTime(unixSeconds))
        return std::nullopt;
    double whole = std::floor(unixSeconds);
    double fraction = unixSeconds - whole;
    time_t t = static_cast<time_t>(whole);
    tm local{};
    if (!localtime_r(&t, &local))
        return std::nullopt;
    // mktime carries the excess into the month: January 31 plus 1 is day 32, which becomes
    // February 1.
    local.tm_mday += days;
    local.tm_isdst = -1;
    time_t moved = mktime(&local);
    if (moved == time_t(-1))
        return std::nullopt;
    return static_cast<double>(moved) + fraction;
}

std::optional<int> Calendar::hourOfDay(double unixSeconds) const
{
    auto offset = secondsFromUTC(unixSeconds);
    if (!offset || !fitsTime(unixSeconds))
        return std::nullopt;
    const double local = std::floor(unixSeconds) + *offset;
    // floor also works before 1970: local -3600 gives -3600 + 86400 = 82800, hour 23.
    const double intoDay = local - std::floor(local / 86400) * 86400;
    return static_cast<int>(intoDay / 3600);
}

std::optional<int> LocalCalendar::secondsFromUTC(double unixSeconds) const
{
    if (!fitsTime(unixSeconds))
        return std::nullopt;
    time_t whole = static_cast<time_t>(std::floor(unixSeconds));
    tm local{};
    if (!localtime_r(&whole, &local))
        return std::nullopt;
    return static_cast<int>(local.tm_gmtoff);
}

const LocalCalendar& LocalCalendar::shared()
{
    static const LocalCalendar calendar;
    return calendar;
}

std::optional<double> FixedOffsetCalendar::startOfDay(double unixSeconds) const
{
    if (!fitsTime(unixSeconds))
        return std::nullopt;
    double local = unixSeconds + offset_;
    // With offset 3600, 84600 is local 88200; that day starts at local 86400, so the result is
    // 82800.
    return std::floor(local / 86400.0) * 86400.0 - offset_;
}

std::optional<double> FixedOffsetCalendar::addingDays(double unixSeconds, int days) const
{
    if (!fitsTime(unixSeconds))
        return std::nullopt;
    return unixSeconds + 86400.0 * days;
}

} // namespace quorvel
