#pragma once
// A machine's disks for tests and the screenshot tool, from JSON:
//   {"volumes": [{"name": "Stick", "mountPoint": "/media/ada/Stick", "total": 64000000000, "free": 1,
//                 "internal": false, "ejectable": true, "startup": false}],
//    "holders": {"/media/ada/Stick": [4242]},
//    "eject": {"/media/ada/Stick": "ejected" | "refused" | "unavailable"}}
// A volume ejected here leaves the list and its holders; a volume missing from "eject" is refused. Answers
// come back at once.

#include "QuorvelCore/Storage/VolumeInfo.hpp"
#include "QuorvelCore/Storage/VolumeService.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class FakeVolumeService final : public VolumeService {
public:
    // None when the text is not such an object.
    static std::optional<FakeVolumeService> fromJSON(std::string_view text);

    FakeVolumeService() = default;
    FakeVolumeService(const FakeVolumeService& other);

    std::vector<VolumeInfo> volumes() const;
    std::vector<std::int32_t> holders(const std::string& mountPoint) const;
    void eject(const std::string& mountPoint, std::function<void(Result)> done) override;
    // The mount points asked to eject, in order.
    std::vector<std::string> ejectRequests() const;

private:
    mutable std::mutex lock_;
    std::vector<VolumeInfo> volumes_;
    std::map<std::string, std::vector<std::int32_t>> holders_;
    std::map<std::string, Result> results_;
    std::vector<std::string> requests_;
};

} // namespace quorvel
