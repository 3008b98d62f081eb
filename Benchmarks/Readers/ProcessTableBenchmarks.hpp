// Benchmarks of the process table: Floor/<source> re-reads every /proc/<pid>/stat through kept descriptors,
// Table/<source> is a steady-state csi_list_processes pass; sources are "real" (this machine) and "fixture".
#pragma once

#include <string>

namespace quorvel::bench {

void registerProcessTableBenchmarks(const std::string& fixtureRoot);

} // namespace quorvel::bench
