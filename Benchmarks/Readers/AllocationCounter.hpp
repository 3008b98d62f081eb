// Counts every heap allocation of the program (malloc, calloc, realloc and so operator new), so a benchmark
// can report how many allocations one steady-state pass makes.
#pragma once

#include <cstdint>

namespace quorvel::bench {

uint64_t allocationCount();

} // namespace quorvel::bench
