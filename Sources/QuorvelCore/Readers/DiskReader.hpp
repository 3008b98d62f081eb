#pragma once
// Capacity of the data volume: the file system that holds the user's home folder.

#include "QuorvelCore/Model/DiskSample.hpp"

#include <optional>
#include <string>

namespace quorvel {

class DiskReader {
public:
    // Total and free-to-users bytes of the file system holding `path`; absent when it cannot be read or its
    // total is 0.
    static std::optional<DiskSample> read(const std::string& path = dataVolumePath());
    // $HOME, else "/".
    static std::string dataVolumePath();
};

} // namespace quorvel
