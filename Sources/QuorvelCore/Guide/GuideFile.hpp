#pragma once
// The guide file "processes.json" as read: a version, a free-text date and the entries in file order.

#include "QuorvelCore/Guide/GuideEntry.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct GuideFile {
    int version = 1;
    // Free text naming when the guide was written; shown, never parsed.
    std::string updated;
    // Order matters: ties in matching go to the earlier entry.
    std::vector<GuideEntry> entries;

    friend bool operator==(const GuideFile&, const GuideFile&) = default;

    json::Value toJson() const;
    // The whole file or nothing: one bad entry makes it undecodable. `why`, when given, receives a short
    // reason for a person fixing the file.
    static std::optional<GuideFile> decode(std::string_view text, std::string* why = nullptr);
};

} // namespace quorvel
