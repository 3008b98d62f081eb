/*
 * Rounds doubles to 64-bit whole numbers, clamping those that don't fit because casting them would
 * be undefined behaviour.
 */
#include "QuorvelCore/Verdict/SentenceNumbers.hpp"

#include "QuorvelCore/Verdict/Sentences.hpp"

#include <cmath>
#include <limits>

namespace quorvel::Sentences {

long long roundedInteger(double value)
{
    if (std::isnan(value))
        return 0;
    double rounded = std::round(value);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (rounded >= limit)
        return std::numeric_limits<long long>::max();
    // Strict, unlike the upper check, because -2^63 itself fits.
    if (rounded < -limit)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(rounded);
}

std::string percentText(double value)
{
    // Going through an integer turns -0.4 into "0%", not "-0%".
    return std::to_string(roundedInteger(value)) + "%";
}

} // namespace quorvel::Sentences
