#pragma once
// The sentences of the first-look page and the page dots' label.

#include "QuorvelCore/History/FirstLook.hpp"

#include <string>

namespace quorvel::FirstLookTexts {

// "Here's what your Mac did in the last 3 days."
std::string title(const FirstLook& look);
// "CPU, Tuesday to now": the full weekday of the first look's start plus two hours, in the local zone.
std::string heading(const FirstLook& look);
// The markers as "1 Mail on Tuesday evening · 2 …", or the plain caption without markers.
std::string caption(const FirstLook& look);
// "Step 2 of 3".
std::string pageDotsLabel(int current, int count);

} // namespace quorvel::FirstLookTexts
