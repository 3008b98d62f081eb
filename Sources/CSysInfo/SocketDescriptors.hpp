// The socket descriptors of one process, from the links in its /proc/<pid>/fd folder.
#pragma once

#include <cstdint>

namespace quorvel::csysinfo {

// Calls visit(fd, inode, context) for every descriptor in `fdFolder` that links to "socket:[inode]", in the
// folder's order. False when the folder cannot be opened (another user's process, or one that has ended).
bool forEachSocketDescriptor(const char* fdFolder, void (*visit)(long fd, uint64_t inode, void* context),
                             void* context);

} // namespace quorvel::csysinfo
