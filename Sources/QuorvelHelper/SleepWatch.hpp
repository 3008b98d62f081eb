#pragma once
// Gives the fans back before the machine sleeps: holds a logind "delay" inhibitor for sleep, and when logind
// announces sleep (PrepareForSleep true) runs the release, then lets go of the inhibitor so sleep goes on.
// After waking it takes the inhibitor again. Without a system bus it says so once and does nothing.

#include <functional>

namespace quorvel::SleepWatch {

// Starts a thread for the life of the process; later calls do nothing. Returns once the inhibitor is held
// (or could not be taken), so a hold that follows is covered.
void start(std::function<void()> beforeSleep);

} // namespace quorvel::SleepWatch
