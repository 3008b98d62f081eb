#pragma once
// The line under the overview's title: how fresh the shown reading is.

#include <string>

namespace quorvel::overviewSubtitle {

inline constexpr double justNowBelow = 15;

// `age` is the seconds between now and the shown snapshot's wall-clock time.
std::string text(bool hasData, double age);

} // namespace quorvel::overviewSubtitle
