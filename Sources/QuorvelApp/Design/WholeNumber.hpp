#pragma once
// Whole numbers for what the overview and the fix sheet print. A reading that is not a finite number (an
// empty average, a zero-length interval upstream) counts as 0, so it never reaches an integer conversion.

namespace quorvel::wholeNumber {

// Rounded half away from zero.
long long rounded(double value);
// With the fraction dropped.
long long truncated(double value);

} // namespace quorvel::wholeNumber
