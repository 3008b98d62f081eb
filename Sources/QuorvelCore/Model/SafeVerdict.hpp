#pragma once
// The answer shown in an app row's safe-to-quit column.

#include "QuorvelCore/Model/SafeToQuit.hpp"
#include "QuorvelShared/Json.hpp"

#include <optional>
#include <string>

namespace quorvel {

struct SafeVerdict {
    // None on the catch-all row and on stray executables the guide does not know.
    std::optional<SafeToQuit> kind;
    // "Yes", "Save first", "No, it restarts", "Don't quit", "Not sure", "Mostly no".
    std::string label;

    friend bool operator==(const SafeVerdict&, const SafeVerdict&) = default;

    json::Value toJson() const;
    static std::optional<SafeVerdict> fromJson(const json::Value& value);
};

} // namespace quorvel
