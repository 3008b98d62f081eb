#pragma once
// What each status tone looks like: a saturated mark colour for dots and badges, and a word colour readable
// as text on panes and cards.

#include "QuorvelApp/Design/DynamicColor.hpp"
#include "QuorvelApp/Design/Tone.hpp"

#include <string_view>

namespace quorvel::tones {

const DynamicColor& markColor(Tone tone);
const DynamicColor& wordColor(Tone tone);
// The symbol a status badge shows: a check for ok, an exclamation mark for every other tone.
std::string_view badgeSymbol(Tone tone);

} // namespace quorvel::tones
