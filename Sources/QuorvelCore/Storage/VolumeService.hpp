#pragma once
// The desktop's disk service as the eject flow uses it: unmount a volume and eject (or power off) its drive.
// The answer comes back later, on the caller's main thread.

#include <functional>
#include <string>

namespace quorvel {

class VolumeService {
public:
    enum class Result {
        ejected,
        // The volume is busy, or the service refused for another reason.
        refused,
        // No disk service on this machine (no system bus, or nothing serving disks on it).
        unavailable,
    };

    virtual ~VolumeService() = default;
    // Unmounts the file system mounted at `mountPoint`, found again at this moment, then ejects its drive.
    virtual void eject(const std::string& mountPoint, std::function<void(Result)> done) = 0;
};

} // namespace quorvel
