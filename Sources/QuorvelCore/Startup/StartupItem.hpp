#pragma once
// One program the machine starts by itself at login or boot: an autostart entry, a systemd unit or a launchd
// property list.

#include "QuorvelCore/Model/RawValue.hpp"

#include <optional>
#include <string>

namespace quorvel {

struct StartupItem {
    enum class Scope {
        userAgent,    // the user's own: started at the user's login, changeable by the user
        systemAgent,  // started at every user's login, set up for the whole machine
        systemDaemon, // system services started at boot
    };

    // The item's name: a launchd label, a unit name ("foo.service") or a desktop-entry id.
    std::string label;
    // Full path of the file that defines the item; also its identity.
    std::string plistPath;
    Scope scope = Scope::userAgent;
    // The program when it is given as an absolute path.
    std::optional<std::string> programPath;
    // For an absolute program, whether a file exists there; true otherwise.
    bool programExists = true;
    // The app the item belongs to, when that app exists on disk: a bundle or an application entry, named
    // by the entry's Name in the user's language.
    std::optional<std::string> appPath;
    std::optional<std::string> appName;
    // The name the item's own file gives people (an autostart entry's Name, in the user's language); absent
    // for files that carry none.
    std::optional<std::string> displayName;
    bool isDisabled = false;
    bool runsAtLoad = false;

    const std::string& id() const { return plistPath; }
    // Only the user's own items are switched or removed.
    bool canChange() const { return scope == Scope::userAgent; }
    // The item points at a program that is gone.
    bool isLeftover() const { return programPath.has_value() && !programExists; }

    friend bool operator==(const StartupItem&, const StartupItem&) = default;
};

template <> struct RawValues<StartupItem::Scope> {
    static constexpr std::array<std::pair<StartupItem::Scope, std::string_view>, 3> table{{
        {StartupItem::Scope::userAgent, "userAgent"},
        {StartupItem::Scope::systemAgent, "systemAgent"},
        {StartupItem::Scope::systemDaemon, "systemDaemon"},
    }};
};

} // namespace quorvel
