#pragma once
// A calendar in a named time zone ("Europe/Berlin"), from ICU's own zone data: the same rules on every
// machine whatever its TZ setting or installed zone files, so tests can pin a zone with daylight-saving
// changes.

#include "QuorvelCore/Clock/Calendar.hpp"

#include <memory>
#include <string>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace quorvel {

class ZonedCalendar final : public Calendar {
public:
    // Absent when ICU does not know the zone.
    static std::unique_ptr<ZonedCalendar> named(const std::string& zoneID);
    ~ZonedCalendar() override;

    std::optional<double> startOfDay(double unixSeconds) const override;
    std::optional<double> addingDays(double unixSeconds, int days) const override;
    std::optional<int> secondsFromUTC(double unixSeconds) const override;

private:
    explicit ZonedCalendar(std::unique_ptr<icu::TimeZone> zone);
    std::unique_ptr<icu::TimeZone> zone_;
};

} // namespace quorvel
