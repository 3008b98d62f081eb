#include "QuorvelApp/Design/WholeNumber.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::wholeNumber {

namespace {

// Well inside the 64-bit range, far beyond any reading.
constexpr double limit = 1e15;

double sane(double value)
{
    return std::isfinite(value) ? std::clamp(value, -limit, limit) : 0.0;
}

} // namespace

long long rounded(double value)
{
    return static_cast<long long>(std::round(sane(value)));
}

long long truncated(double value)
{
    return static_cast<long long>(std::trunc(sane(value)));
}

} // namespace quorvel::wholeNumber
