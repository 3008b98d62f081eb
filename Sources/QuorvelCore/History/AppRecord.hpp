#pragma once

#include <optional>
#include <string>

namespace quorvel {

// One app as history knows it (table `app`). `kind` is "app", "macos" or "unknown".
struct AppRecord {
    std::string key;
    std::string name;
    std::string kind;
    std::optional<std::string> bundlePath;

    bool operator==(const AppRecord&) const = default;
};

} // namespace quorvel
