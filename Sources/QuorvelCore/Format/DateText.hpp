#pragma once
// Dates as people read them: a wall-clock time written with a date pattern ("HH:mm", "EEE HH:mm") or a
// skeleton that the locale orders itself ("EEEEdMMMMyyyyHHmm"), in a named time zone.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::DateText {

// The time zone this machine shows local times in ("Europe/Berlin"; "UTC" when it cannot tell).
std::string localTimeZone();

// `unixSeconds` written with the date pattern `pattern` for `locale` ("en_GB") in `timeZone`; an unknown
// zone counts as UTC. Empty when ICU cannot format it.
std::string formatted(double unixSeconds, std::string_view pattern, std::string_view locale,
                      std::string_view timeZone);

// The same with the locale's own pattern for the fields of `skeleton`.
std::string formattedFromSkeleton(double unixSeconds, std::string_view skeleton, std::string_view locale,
                                  std::string_view timeZone);

// The pattern of one skeleton for one locale and time zone, worked out once and then used for many moments:
// finding the locale's pattern is the costly part of `formattedFromSkeleton`. Not for sharing between threads.
class SkeletonFormatter {
public:
    SkeletonFormatter(std::string_view skeleton, std::string_view locale, std::string_view timeZone);
    ~SkeletonFormatter();
    SkeletonFormatter(const SkeletonFormatter&) = delete;
    SkeletonFormatter& operator=(const SkeletonFormatter&) = delete;

    // What `formattedFromSkeleton` writes for `unixSeconds` with the same skeleton, locale and zone.
    std::string format(double unixSeconds) const;

private:
    struct Pattern;
    std::unique_ptr<Pattern> pattern_;
};

// A moment's local calendar day (year * 10000 + month * 100 + day) and hour of the day in `timeZone`.
struct LocalTime {
    int dayNumber = 0;
    int hour = 0;
    bool operator==(const LocalTime&) const = default;
};
std::optional<LocalTime> localTime(double unixSeconds, std::string_view timeZone);

// Unix seconds of the local midnight that starts the day of `unixSeconds` in `timeZone`.
std::optional<double> startOfLocalDay(double unixSeconds, std::string_view timeZone);

} // namespace quorvel::DateText
