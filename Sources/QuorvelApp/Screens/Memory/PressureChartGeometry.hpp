#pragma once
// The pressure chart's own rules beside the shared chart geometry: memory against the machine's total, the
// colour of each stretch of the line and the text of the half mark. Plain functions, tested without widgets.

#include <cstdint>
#include <string>

namespace quorvel::pressureChart {

// Vertical position of `used` bytes in a plot `plotHeight` high: a share of `total` when the total is more
// than 1 byte, else the raw value (no sample yet), clamped to the plot.
double y(double used, double total, double plotHeight);

// A stretch takes the level of its newer end: normal draws green, warning and critical orange.
enum class StretchColour { green, orange };
StretchColour stretchColour(int newerPressure);

// Half the machine's memory, without a ".0" ("8 GB", "12.5 GB").
std::string halfMark(double total);

} // namespace quorvel::pressureChart
