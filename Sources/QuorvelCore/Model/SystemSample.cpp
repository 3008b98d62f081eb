#include "QuorvelCore/Model/SystemSample.hpp"

#include <unistd.h>

namespace quorvel {

int activeProcessorCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

} // namespace quorvel
