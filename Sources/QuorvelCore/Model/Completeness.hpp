#pragma once

namespace quorvel {

// Whether a pass's process list carries measured numbers.
enum class Completeness {
    // Only the user's own processes carry measured numbers; the system's and other users' show estimates.
    ownProcessesOnly,
    // Every process carries measured numbers (at most a small share falls back to estimates).
    full,
    // The process listing itself failed: the pass has no processes, which says nothing about the machine.
    listingFailed,
    // The machine had more processes than the listing holds (tens of thousands): the most active are listed.
    partial,
};

} // namespace quorvel
