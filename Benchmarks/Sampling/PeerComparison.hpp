// The sampler measured from outside beside the monitors it is compared with, all at a 2-second period under
// the same load: the sampler tool of this build, btop, htop, top, a floor that only re-reads every process's
// stat through kept descriptors, and the app itself offscreen on its overview. CPU per pass comes from
// /proc/<pid>/stat of each (children included), resident size from its status. Rows at about 1,100, 4,000 and
// 8,000 processes and back at 1,100, each of three windows, every program started fresh at the row's count
// (the last row keeps those of 8,000, to see memory given back).
#pragma once

namespace quorvel::bench {

struct ComparisonOptions {
    int windowSeconds = 60;
    // When above zero, the sampler's resident size at the end of each of its first this many minutes at about
    // 4,000 processes; that row's windows are taken inside those minutes.
    int steadyMinutes = 0;
};

// How long the comparison takes at most, for children that must outlive it.
int comparisonSeconds(const ComparisonOptions& options);

// Prints every row, then the table of ratios. Says what is missing instead when a program it needs is.
void compareWithPeers(const ComparisonOptions& options);

} // namespace quorvel::bench
