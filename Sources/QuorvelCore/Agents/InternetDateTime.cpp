/*
 * Converts the two accepted date-time forms to seconds since 1970. One cursor moves through the
 * text field by field; the first field that is missing or out of range ends the parse with no
 * result. The date then becomes a day count by integer arithmetic, without the system's time zone
 * or C library calendar, and the zone offset is taken off last.
 */
#include "QuorvelCore/Agents/InternetDateTime.hpp"

#include <cstdint>

namespace quorvel {

namespace {

// Reads exactly `count` digits at `at`; advances `at`.
std::optional<int> digits(std::string_view text, size_t& at, size_t count)
{
    // The cursor moves only when all the digits are there, so a failed call leaves it where it
    // was.
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[at + i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    at += count;
    return value;
}

bool expect(std::string_view text, size_t& at, char c)
{
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // January and February count as the end of the year before, which puts the leap day last.
    // 1970-01-01 is thus worked out in year 1969: era 4, year 369, day 306, in all 719468 days,
    // and the subtraction below gives 0.
    year -= month <= 2;
    // Rounds down for negative years too: January of year 0 becomes year -1, which belongs to era
    // -1 as its year 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // March becomes month 0 and February month 11; adding -3 wraps in unsigned arithmetic to the
    // right value. The formula then gives the days before the month: 0, 31, 61 and so on.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

std::optional<double> parse(std::string_view text, bool withFraction)
{
    size_t at = 0;
    auto year = digits(text, at, 4);
    if (!year || !expect(text, at, '-'))
        return std::nullopt;
    auto month = digits(text, at, 2);
    if (!month || *month < 1 || *month > 12 || !expect(text, at, '-'))
        return std::nullopt;
    auto day = digits(text, at, 2);
    // The month has to be checked by now, since daysInMonth() uses it as an array index.
    if (!day || *day < 1 || *day > daysInMonth(*year, *month) || !expect(text, at, 'T'))
        return std::nullopt;
    auto hour = digits(text, at, 2);
    if (!hour || *hour > 23 || !expect(text, at, ':'))
        return std::nullopt;
    auto minute = digits(text, at, 2);
    if (!minute || *minute > 59 || !expect(text, at, ':'))
        return std::nullopt;
    auto second = digits(text, at, 2);
    if (!second || *second > 59)
        return std::nullopt;

    double fraction = 0;
    if (withFraction) {
        if (!expect(text, at, '.'))
            return std::nullopt;
        // Takes one or more digits, each worth a tenth of the one before: ".123" adds 0.1, 0.02
        // and 0.003. A point without digits is refused.
        double scale = 0.1;
        size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            fraction += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == first)
            return std::nullopt;
    }

    int offsetSeconds = 0;
    if (expect(text, at, 'Z')) {
        offsetSeconds = 0;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int sign = text[at] == '-' ? -1 : 1;
        ++at;
        auto offsetHours = digits(text, at, 2);
        if (!offsetHours || *offsetHours > 23 || !expect(text, at, ':'))
            return std::nullopt;
        auto offsetMinutes = digits(text, at, 2);
        if (!offsetMinutes || *offsetMinutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes alike: "-05:30" gives -19800.
        offsetSeconds = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;

    std::int64_t days = daysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
    // Local time is ahead of UTC by the offset, so it is subtracted: 10:15:30+01:00 is 09:15:30
    // UTC.
    std::int64_t seconds = days * 86400 + *hour * 3600 + *minute * 60 + *second - offsetSeconds;
    return static_cast<double>(seconds) + fraction;
}

} // namespace

std::optional<double> parseInternetDateTime(std::string_view text)
{
    // Text without a fraction fails here at the missing point and is parsed again from the start.
    if (auto withFraction = parse(text, true))
        return withFraction;
    return parse(text, false);
}

} // namespace quorvel
