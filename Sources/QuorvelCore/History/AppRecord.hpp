#pragma once

#include "QuorvelCore/Model/Hashing.hpp"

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

template <> struct std::hash<quorvel::AppRecord> {
    std::size_t operator()(const quorvel::AppRecord& r) const noexcept
    {
        return quorvel::hashing::values(r.key, r.name, r.kind, r.bundlePath);
    }
};
