#pragma once
// The CPU screen's own fixed colours.

#include "QuorvelApp/Design/DynamicColor.hpp"

namespace quorvel::cpuScreenColors {

// The system's work in the now card and the efficiency cores in the cores card.
inline constexpr DynamicColor system = fixedColor({48, 176, 199, 1.0});
// The tile of the second explainer.
inline constexpr DynamicColor grey = fixedColor({142, 142, 147, 1.0});

} // namespace quorvel::cpuScreenColors
