#pragma once
// One entry for history: a finding started or ended, or normal busy work ended.

#include "QuorvelCore/Model/Hashing.hpp"
#include "QuorvelCore/Model/RawValue.hpp"
#include "QuorvelShared/Uuid.hpp"

#include <optional>
#include <string>

namespace quorvel {

struct VerdictEvent {
    enum class Kind { started, ended, normalStarted, normalEnded };

    // Random, made when the event is created.
    Uuid id;
    // Wall-clock seconds since 1970 of the pass that produced the event.
    double at = 0;
    Kind kind = Kind::started;
    std::optional<std::string> groupID;
    std::optional<std::string> bundlePath;
    std::string title;
    std::string detail;
    // For normalEnded: how long the busy-but-normal work lasted, seconds.
    std::optional<double> normalDuration;
    // The finding (or normal-busy item) the event is about, so history pairs each ended event with its own
    // started event even when two findings of one pass name the same group.
    std::optional<std::string> findingID;

    friend bool operator==(const VerdictEvent&, const VerdictEvent&) = default;

    // An event with a fresh random id.
    static VerdictEvent make(double at, Kind kind, std::optional<std::string> groupID,
                             std::optional<std::string> bundlePath, std::string title, std::string detail,
                             std::optional<double> normalDuration = std::nullopt,
                             std::optional<std::string> findingID = std::nullopt);
};

template <> struct RawValues<VerdictEvent::Kind> {
    static constexpr std::array<std::pair<VerdictEvent::Kind, std::string_view>, 4> table{{
        {VerdictEvent::Kind::started, "started"},
        {VerdictEvent::Kind::ended, "ended"},
        {VerdictEvent::Kind::normalStarted, "normalStarted"},
        {VerdictEvent::Kind::normalEnded, "normalEnded"},
    }};
};

} // namespace quorvel

template <> struct std::hash<quorvel::VerdictEvent> {
    std::size_t operator()(const quorvel::VerdictEvent& e) const noexcept
    {
        return quorvel::hashing::values(
            std::string_view(reinterpret_cast<const char*>(e.id.bytes.data()), e.id.bytes.size()), e.at,
            e.kind, e.groupID, e.bundlePath, e.title, e.detail, e.normalDuration, e.findingID);
    }
};
