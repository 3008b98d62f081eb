#include "QuorvelCore/Readers/DiskReader.hpp"

#include <cstdlib>
#include <sys/statvfs.h>

namespace quorvel {

std::string DiskReader::dataVolumePath()
{
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? home : "/";
}

std::optional<DiskSample> DiskReader::read(const std::string& path)
{
    struct statvfs info;
    if (statvfs(path.c_str(), &info) != 0)
        return std::nullopt;
    DiskSample sample{static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize,
                      static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize};
    if (sample.total < 1)
        return std::nullopt;
    return sample;
}

} // namespace quorvel
