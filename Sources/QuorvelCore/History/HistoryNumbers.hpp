#pragma once
// Conversions history uses for every date and total it stores: whole Unix seconds and whole counts.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace quorvel {

// `value` rounded toward zero. A non-finite value gives 0 and a huge one is clamped, so the conversion is
// never undefined.
inline std::int64_t wholeNumber(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(value, -9.2e18, 9.2e18)));
}

// The decimal text named values store dates as.
inline std::string wholeNumberText(double value)
{
    return std::to_string(wholeNumber(value));
}

} // namespace quorvel
