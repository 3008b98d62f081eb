#pragma once
// Whole numbers for sentences: rounded half away from zero, and safe for any double (NaN, infinities and
// values beyond the 64-bit range never reach an integer conversion).

namespace quorvel::Sentences {

long long roundedInteger(double value);

} // namespace quorvel::Sentences
