#pragma once
// The Apps screen's title and subtitle for its list mode and the shown snapshot.

#include "QuorvelApp/Model/AppModelTypes.hpp"

#include <cstddef>
#include <string>

namespace quorvel::AppsScreenTexts {

std::string title(AppsMode mode);
// "Reading your apps…" before data; then the process count and, by mode, the number of app rows or the
// unit of the CPU column.
std::string subtitle(bool hasData, AppsMode mode, std::size_t processCount, std::size_t appCount);

} // namespace quorvel::AppsScreenTexts
