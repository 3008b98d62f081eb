#pragma once
// The agents' time stamps: ISO 8601 internet date-times, exactly two forms.

#include <optional>
#include <string_view>

namespace quorvel {

// Seconds since 1970 of "2025-03-01T10:15:30.123Z" or "2025-03-01T10:15:30+01:00" (with fractional seconds,
// then without); absent for anything else: a lowercase "t" or "z", a zone without a colon, a field out of its
// range, trailing text. Pure and safe from any thread.
std::optional<double> parseInternetDateTime(std::string_view text);

} // namespace quorvel
