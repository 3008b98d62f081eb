// The children and temporary folders of a benchmark run, kept so they are stopped, reaped and removed also
// when the run is interrupted (Ctrl-C, SIGTERM, SIGHUP): thousands of idle children left behind would bend
// every measurement after it, and a private home left in TMPDIR is litter.
#pragma once

#include <chrono>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorvel::bench {

class ChildRegistry {
public:
    // Blocks SIGINT, SIGTERM and SIGHUP in the calling thread and starts a thread that waits for them. Call
    // it first in main, before any other thread starts, so every thread inherits the mask. On a signal that
    // thread stops and reaps every registered child, removes the registered folders and ends the run.
    static void cleanUpOnInterrupt();

    // posix_spawn with those signals unblocked and at their default actions in the child (a shell may have
    // started the run with SIGINT ignored). The child is registered before an interruption can look.
    // Returns the child's pid, or -1.
    static pid_t spawn(const char* program, char* const arguments[], char* const environment[],
                       const posix_spawn_file_actions_t* actions, short flags = 0);

    // Sends `signal` to each child, waits up to `grace` for them all, sends SIGKILL to the rest and reaps
    // every one. Only ever given children this registry spawned.
    static void stop(const std::vector<pid_t>& children, int signal, std::chrono::milliseconds grace);

    // A new private folder (mode 0700) under TMPDIR, removed on interruption; empty when it can't be made.
    static std::string makeFolder(const std::string& prefix);
    // Removes the folder with everything in it.
    static void removeFolder(const std::string& path);
};

} // namespace quorvel::bench
