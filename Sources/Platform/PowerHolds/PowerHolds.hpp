#pragma once
// Where the sleep holds come from.

#include "Platform/PowerHolds/Inhibitor.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class PowerHolds {
public:
    virtual ~PowerHolds() = default;
    // Every inhibitor lock; absent when the source cannot be asked.
    virtual std::optional<std::vector<Inhibitor>> list() = 0;
};

// logind's Manager.ListInhibitors on the system bus. Each call opens and closes its own connection, so it can
// run on any thread.
class LogindPowerHolds final : public PowerHolds {
public:
    std::optional<std::vector<Inhibitor>> list() override;
};

// The desktop session's inhibitors, which desktop apps (a video player, a browser playing video, a
// presentation) usually ask for instead of logind: GNOME's session manager (GetInhibitors, each with its app
// id, reason, flags and, when the app registered with the session, its process) and KDE's power management
// (ListInhibitions: app and reason). Each comes back as a "block" inhibitor whose `who` is the app id; its pid
// is 0 when the session does not know the process. Absent when no session service answers. The session bus
// is the user's own, so what it says is bounded (64 inhibitors, 256 bytes a text, about 2 seconds in all) and
// only ever shown as plain text. Opens and closes its own connection, so it can run on any thread.
class SessionPowerHolds final : public PowerHolds {
public:
    std::optional<std::vector<Inhibitor>> list() override;

    // GNOME's inhibit flags as logind's "what": 4 (suspend) is "sleep", 8 (idle) is "idle"; logout, user
    // switching and automount keep nothing awake and give "".
    static std::string whatOfFlags(std::uint32_t flags);
};

// Holds read from a JSON file: [{"what": "sleep", "who": "…", "why": "…", "mode": "block", "uid": 1000,
// "pid": 4242}, …]. A missing or malformed file reads as absent.
class FakePowerHolds final : public PowerHolds {
public:
    explicit FakePowerHolds(std::string file) : file_(std::move(file)) {}
    std::optional<std::vector<Inhibitor>> list() override;

    static std::optional<std::vector<Inhibitor>> parse(std::string_view text);

private:
    std::string file_;
};

} // namespace quorvel
