#pragma once
// Local calendar arithmetic for whatever counts in days: "today", per-day totals, quiet hours. Injected so
// tests pin the time zone instead of depending on the machine's.

#include <optional>

namespace quorvel {

class Calendar {
public:
    virtual ~Calendar() = default;
    // Unix seconds of the local midnight that starts the day holding `unixSeconds`.
    virtual std::optional<double> startOfDay(double unixSeconds) const = 0;
    // The same local time `days` days later (earlier when negative); absent when it cannot be formed.
    virtual std::optional<double> addingDays(double unixSeconds, int days) const = 0;
    // How far the zone's clocks are ahead of UTC at `unixSeconds`, daylight-saving time included; absent when
    // it cannot be formed. With it a moment reads as a local clock time and weekday.
    virtual std::optional<int> secondsFromUTC(double unixSeconds) const = 0;
    // The local clock's hour (0 to 23) at `unixSeconds`. Not the hours since midnight: on a day the clocks
    // change, 12:30 is hour 12 although 11 or 13 hours have passed.
    std::optional<int> hourOfDay(double unixSeconds) const;
};

// The machine's time zone, through localtime_r and mktime (daylight-saving changes included).
class LocalCalendar final : public Calendar {
public:
    std::optional<double> startOfDay(double unixSeconds) const override;
    std::optional<double> addingDays(double unixSeconds, int days) const override;
    std::optional<int> secondsFromUTC(double unixSeconds) const override;
    static const LocalCalendar& shared();
};

// A zone with a fixed offset from UTC and no daylight-saving time; for tests and for UTC itself.
class FixedOffsetCalendar final : public Calendar {
public:
    explicit FixedOffsetCalendar(int offsetSeconds = 0) : offset_(offsetSeconds) {}
    std::optional<double> startOfDay(double unixSeconds) const override;
    std::optional<double> addingDays(double unixSeconds, int days) const override;
    std::optional<int> secondsFromUTC(double) const override { return offset_; }

private:
    int offset_;
};

} // namespace quorvel
