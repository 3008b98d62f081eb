#pragma once
// How the companion tool and the shortcut command ask the running app to quit something. The app only ever
// asks the person; a sender learns whether the app was there to hear it, nothing more.

#include <string>

namespace quorvel::RequestPoster {

// Asks the app to quit the app named `appName` (as people see it). False when the app is not running or
// the session bus cannot be reached.
bool askToQuit(const std::string& appName);

// Asks the app to quit the busiest app. False as above.
bool quitBusiest();

} // namespace quorvel::RequestPoster
