#pragma once

namespace quorvel {

// The kernel's memory pressure, ordered by raw value; written to JSON as its integer.
enum class MemoryPressure : int { normal = 0, warning = 1, critical = 2 };

} // namespace quorvel
