#pragma once
// The one open fix session: follows a one-click fix from the quit until the person closes the fix sheet,
// measuring with its watch whether the machine got better.

#include "QuorvelCore/Fixes/FixWatch.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"
#include "QuorvelShared/Uuid.hpp"

#include <optional>
#include <string>

namespace quorvel {

struct FixSession {
    Uuid id = Uuid::random();
    FixWatch watch;
    // The app row that was acted on.
    std::string appName;
    // What was quit: the app's name, or the single process's name.
    std::string what;
    std::optional<std::string> bundlePath;
    // The app to reopen on Undo; none when a single process was quit.
    std::optional<std::string> reopenPath;
    // An extra sentence for the sheet, given when a single process was quit.
    std::optional<std::string> note;
    // The verdict finding the fix answered.
    std::string findingID;
    // "Tell me if it comes back".
    bool tellMe = true;
    // Uptime-clock seconds of the start and of the newest point given to the watch.
    double startedUptime = 0;
    double nowUptime = 0;
    // The process whose windows were asked to close instead of being signalled, and whether it still ran
    // in the newest update: such an app may be asking the person to save.
    std::optional<ProcessKey> closing = std::nullopt;
    bool stillOpen = false;

    bool waitingForPerson() const { return closing.has_value() && stillOpen; }
};

} // namespace quorvel
