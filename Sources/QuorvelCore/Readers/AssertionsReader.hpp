#pragma once
// The processes that keep the machine awake: logind's inhibitor locks and the desktop session's inhibitors as
// sleep holds. A "sleep" lock becomes "PreventSystemSleep", an "idle" lock "PreventUserIdleDisplaySleep";
// "delay" locks only postpone sleep for a moment and, like a switched-off assertion, are not reported.

#include "Platform/PowerHolds/PowerHolds.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

class AssertionsReader {
public:
    struct Hold {
        std::int32_t pid = 0;
        std::string type;
        // Why the holder says it holds; empty when it gave no reason.
        std::string reason;
        // For a hold whose process the source does not know (pid 0), the holder's name in the source's words:
        // the desktop session's app id ("org.gnome.Totem"). Empty otherwise.
        std::string app = {};

        friend bool operator==(const Hold&, const Hold&) = default;
        friend auto operator<=>(const Hold&, const Hold&) = default;
    };

    // Empty when the source cannot be read.
    static std::vector<Hold> read(PowerHolds& source);
    // The holds of every source that can be read, in the order given.
    static std::vector<Hold> read(const std::vector<PowerHolds*>& sources);
    static std::vector<Hold> holds(const std::vector<Inhibitor>& inhibitors);
};

} // namespace quorvel
