#pragma once
// The short sound of our own played when an alert is presented: two soft rising notes, made on the spot and
// played through the session's sound server. Without a sound server nothing is played and nothing is said.

#include <cstdint>
#include <vector>

namespace quorvel::AlertChime {

// Samples per second and the chime as signed 16-bit mono samples.
inline constexpr int sampleRate = 44100;
std::vector<std::int16_t> samples();

// Plays the chime on a thread of its own and returns at once.
void play();

} // namespace quorvel::AlertChime
