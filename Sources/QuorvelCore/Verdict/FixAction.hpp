#pragma once
// One fix the user can apply with one click.

#include "QuorvelCore/Model/Hashing.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace quorvel {

struct FixAction {
    // Quit the app of the group with this id; `pid` stands for the app.
    struct QuitApp {
        std::string groupID;
        std::int32_t pid = 0;
        friend bool operator==(const QuitApp&, const QuitApp&) = default;
    };
    // Quit one process, named with its start time so a reused pid is never hit.
    struct QuitProcess {
        ProcessKey key;
        friend bool operator==(const QuitProcess&, const QuitProcess&) = default;
    };
    // Open the storage screen.
    struct ShowStorage {
        friend bool operator==(const ShowStorage&, const ShowStorage&) = default;
    };
    using Kind = std::variant<QuitApp, QuitProcess, ShowStorage>;

    Kind kind;
    // The button title, already localized.
    std::string title;
    // A warning shown in the confirmation before the fix is applied.
    std::optional<std::string> confirmation;

    friend bool operator==(const FixAction&, const FixAction&) = default;
};

} // namespace quorvel

template <> struct std::hash<quorvel::FixAction::QuitApp> {
    std::size_t operator()(const quorvel::FixAction::QuitApp& q) const noexcept
    {
        return quorvel::hashing::values(q.groupID, q.pid);
    }
};

template <> struct std::hash<quorvel::FixAction::QuitProcess> {
    std::size_t operator()(const quorvel::FixAction::QuitProcess& q) const noexcept
    {
        return quorvel::hashing::values(q.key);
    }
};

template <> struct std::hash<quorvel::FixAction::ShowStorage> {
    std::size_t operator()(const quorvel::FixAction::ShowStorage&) const noexcept { return 0; }
};

template <> struct std::hash<quorvel::FixAction> {
    std::size_t operator()(const quorvel::FixAction& a) const noexcept
    {
        return quorvel::hashing::values(a.kind, a.title, a.confirmation);
    }
};
