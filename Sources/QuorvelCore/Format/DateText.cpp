/*
 * Formats Unix times as text and works out local days, using ICU. Fixed patterns go straight to a
 * formatter, while skeletons are first turned into a pattern that suits the locale. The day
 * functions share one calendar helper. Times come in as seconds and are multiplied by 1000 for
 * ICU, and failures give an empty string or an absent value.
 */
#include "QuorvelCore/Format/DateText.hpp"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace quorvel::DateText {
namespace {

icu::UnicodeString unicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string format(double unixSeconds, const icu::UnicodeString& pattern, const icu::Locale& locale,
                   std::string_view timeZone)
{
    if (!std::isfinite(unixSeconds))
        return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    // The formatter takes ownership of the zone. ICU answers an unknown zone name with a zone that
    // behaves like GMT, so a misspelt name shows GMT times and not an error.
    formatter.adoptTimeZone(icu::TimeZone::createTimeZone(unicode(timeZone)));
    icu::UnicodeString text;
    formatter.format(unixSeconds * 1000.0, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace

std::string localTimeZone()
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    if (zone)
        zone->getID(id);
    std::string result;
    id.toUTF8String(result);
    // ICU reports a zone it cannot identify as Etc/Unknown; UTC gives callers a name they can use.
    if (result.empty() || result == "Etc/Unknown")
        return "UTC";
    return result;
}

std::string formatted(double unixSeconds, std::string_view pattern, std::string_view locale,
                      std::string_view timeZone)
{
    return format(unixSeconds, unicode(pattern), icu::Locale(std::string(locale).c_str()), timeZone);
}

struct SkeletonFormatter::Pattern {
    icu::SimpleDateFormat formatter;
};

// A skeleton names the wanted fields and the locale decides order and punctuation: yMMMd becomes
// "MMM d, y" in US English. A failure at any step returns early with pattern_ unset, which makes
// format return an empty string.
SkeletonFormatter::SkeletonFormatter(std::string_view skeleton, std::string_view locale, std::string_view timeZone)
{
    icu::Locale icuLocale(std::string(locale).c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status) || !generator)
        return;
    const icu::UnicodeString best = generator->getBestPattern(unicode(skeleton), status);
    if (U_FAILURE(status))
        return;
    auto pattern = std::make_unique<Pattern>(Pattern{icu::SimpleDateFormat(best, icuLocale, status)});
    if (U_FAILURE(status))
        return;
    pattern->formatter.adoptTimeZone(icu::TimeZone::createTimeZone(unicode(timeZone)));
    pattern_ = std::move(pattern);
}

// Defined here, where Pattern is a complete type and can be destroyed.
SkeletonFormatter::~SkeletonFormatter() = default;

std::string SkeletonFormatter::format(double unixSeconds) const
{
    if (!pattern_ || !std::isfinite(unixSeconds))
        return {};
    icu::UnicodeString text;
    pattern_->formatter.format(unixSeconds * 1000.0, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

// Builds the generator and formatter anew on each call; for many dates, keep one
// SkeletonFormatter.
std::string formattedFromSkeleton(double unixSeconds, std::string_view skeleton, std::string_view locale,
                                  std::string_view timeZone)
{
    return SkeletonFormatter(skeleton, locale, timeZone).format(unixSeconds);
}

namespace {

std::unique_ptr<icu::Calendar> calendarAt(double unixSeconds, std::string_view timeZone)
{
    if (!std::isfinite(unixSeconds))
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the zone. The root locale gives a Gregorian calendar
    // whatever the user's region, which the year and month numbers in localTime rely on.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone(unicode(timeZone)), icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !calendar)
        return nullptr;
    calendar->setTime(unixSeconds * 1000.0, status);
    return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

} // namespace

std::optional<LocalTime> localTime(double unixSeconds, std::string_view timeZone)
{
    std::unique_ptr<icu::Calendar> calendar = calendarAt(unixSeconds, timeZone);
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    int year = calendar->get(UCAL_YEAR, status);
    // ICU counts months from 0, so March comes back as 2.
    int month = calendar->get(UCAL_MONTH, status) + 1;
    int day = calendar->get(UCAL_DATE, status);
    int hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    // One check covers the four reads, as ICU calls do nothing once the status holds a failure.
    if (U_FAILURE(status))
        return std::nullopt;
    // Packs the date into one number that sorts by day: 7 March 2024 at 15:40 gives 20240307 and
    // hour 15.
    return LocalTime{year * 10000 + month * 100 + day, hour};
}

std::optional<double> startOfLocalDay(double unixSeconds, std::string_view timeZone)
{
    std::unique_ptr<icu::Calendar> calendar = calendarAt(unixSeconds, timeZone);
    if (!calendar)
        return std::nullopt;
    // Resets the clock fields and lets ICU work out the instant again. Subtracting the hours
    // passed would be off on a day when the clocks change. The milliseconds are cleared too, or
    // the fraction of the given second would remain in the result.
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    UDate midnight = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return midnight / 1000.0;
}

} // namespace quorvel::DateText
