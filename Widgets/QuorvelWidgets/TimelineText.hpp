#pragma once
// A timeline as one line of JSON, for checking what the widgets would show without looking at them:
// {"entries":[{"date":…,"iconFolder":…|null,"shows":"content"|"notice","snapshotAt":…|null},…],"reloadAfter":…}

#include "QuorvelProvider.hpp"

#include <string>

namespace quorvel::TimelineText {

std::string json(const QuorvelTimeline& timeline);

} // namespace quorvel::TimelineText
