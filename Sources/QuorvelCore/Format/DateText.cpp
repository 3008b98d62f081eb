#include "QuorvelCore/Format/DateText.hpp"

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
    if (result.empty() || result == "Etc/Unknown")
        return "UTC";
    return result;
}

std::string formatted(double unixSeconds, std::string_view pattern, std::string_view locale,
                      std::string_view timeZone)
{
    return format(unixSeconds, unicode(pattern), icu::Locale(std::string(locale).c_str()), timeZone);
}

std::string formattedFromSkeleton(double unixSeconds, std::string_view skeleton, std::string_view locale,
                                  std::string_view timeZone)
{
    icu::Locale icuLocale(std::string(locale).c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status) || !generator)
        return {};
    icu::UnicodeString pattern = generator->getBestPattern(unicode(skeleton), status);
    if (U_FAILURE(status))
        return {};
    return format(unixSeconds, pattern, icuLocale, timeZone);
}

} // namespace quorvel::DateText
