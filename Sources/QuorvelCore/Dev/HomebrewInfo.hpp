#pragma once
// A short Homebrew summary read from its folders and from the startup items the app already reads, without
// running brew: how many formulae and casks are installed, and which of its services start by themselves.

#include "QuorvelCore/Startup/StartupItem.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

struct HomebrewInfo {
    struct Service {
        // The label without Homebrew's prefix (and, for a systemd unit, its ".service"), such as redis.
        std::string name;
        // A running process has the name of the service's program.
        bool isRunning = false;
        // The item runs at load (login) and is not switched off.
        bool startsAtLogin = false;

        const std::string& id() const { return name; }
        friend bool operator==(const Service&, const Service&) = default;
    };

    // Entries of the prefix's "Cellar" folder.
    int formulae = 0;
    // Entries of its "Caskroom" folder; 0 without one (Homebrew on Linux has none).
    int casks = 0;
    // Sorted by name.
    std::vector<Service> services;

    friend bool operator==(const HomebrewInfo&, const HomebrewInfo&) = default;

    // The install folders tried, in order: the two of the other system, then Homebrew's on Linux.
    static std::vector<std::string> prefixes(const std::string& home);

    // The summary of the first prefix that holds a "Cellar"; absent when none does (not installed). Services
    // come from every startup item labelled "homebrew.mxcl.<name>" (launchd) or "homebrew.<name>.service"
    // (the systemd user units brew writes on Linux).
    static std::optional<HomebrewInfo> read(const std::vector<std::string>& prefixes,
                                            const std::vector<StartupItem>& startup,
                                            const std::set<std::string>& runningNames);

    // The service name a startup item's label gives, or absent when it is no Homebrew service.
    static std::optional<std::string> serviceName(const std::string& label);
};

} // namespace quorvel
