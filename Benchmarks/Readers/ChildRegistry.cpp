/*
 * Keeps the pids and folders of a run in one locked registry and cleans them up either on request
 * or when a stop signal arrives. Signals are taken by a waiting thread instead of a handler, so
 * the clean-up may lock, allocate and print. Both routes end children through stopLocked, which
 * signals, waits, kills and reaps. cleanUpOnInterrupt has to run before other threads exist, as
 * sigwait relies on the signals being blocked in them too.
 */
#include "ChildRegistry.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quorvel::bench {
namespace {

// One lock over both lists: a child is reaped and forgotten under it, so the interruption never signals a
// pid that was already reaped and may belong to someone else by then.
struct Registry {
    std::mutex lock;
    std::set<pid_t> children;
    std::set<std::string> folders;
};

Registry& registry()
{
    static Registry shared;
    return shared;
}

sigset_t stopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

// Doesn't block: waitpid gives 0 while the child still runs. ECHILD counts as reaped, because
// there is nothing left to wait for.
bool reaped(pid_t child)
{
    pid_t result = waitpid(child, nullptr, WNOHANG);
    return result == child || (result < 0 && errno == ECHILD);
}

// With the registry's lock held.
void stopLocked(Registry& shared, const std::vector<pid_t>& given, int signal,
                std::chrono::milliseconds grace)
{
    // A copy that shrinks as children are reaped, while `given` stays whole for the final removal
    // from the registry.
    std::vector<pid_t> children = given;
    for (pid_t child : children)
        kill(child, signal);
    auto deadline = std::chrono::steady_clock::now() + grace;
    // Tries to reap before it looks at the clock, so a grace of 0 still makes one attempt before
    // SIGKILL.
    for (;;) {
        std::erase_if(children, reaped);
        if (children.empty() || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Those left here haven't been reaped, so their pids can't have been reused.
    for (pid_t child : children)
        kill(child, SIGKILL);
    for (pid_t child : children)
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    for (pid_t child : given)
        shared.children.erase(child);
}

[[noreturn]] void cleanUpAfter(int signal)
{
    Registry& shared = registry();
    // Held until _exit, so no child or folder can be added during the clean-up. It first waits for
    // a spawn or stop in progress.
    std::lock_guard hold(shared.lock);
    std::vector<pid_t> children(shared.children.begin(), shared.children.end());
    stopLocked(shared, children, SIGTERM, std::chrono::seconds(2));
    // Folders go after the children, which could otherwise still be writing into them.
    for (const std::string& folder : shared.folders) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // _exit doesn't flush stdio, so buffered output would be lost without this.
    std::fflush(stdout);
    std::fprintf(stderr, "interrupted: %zu children stopped and reaped, %zu temporary folders removed\n",
                 children.size(), shared.folders.size());
    // The shell convention for death by signal: SIGINT is 2, so the status is 130.
    _exit(128 + signal);
}

} // namespace

void ChildRegistry::cleanUpOnInterrupt()
{
    sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) {
        }
        cleanUpAfter(signal);
    }).detach();
}

pid_t ChildRegistry::spawn(const char* program, char* const arguments[], char* const environment[],
                           const posix_spawn_file_actions_t* actions, short flags)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults = stopSignals();
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and default set above take effect only with these two flags; the caller's flags,
    // such as POSIX_SPAWN_SETSID, are kept.
    posix_spawnattr_setflags(&attributes,
                             static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    Registry& shared = registry();
    pid_t child = -1;
    {
        std::lock_guard hold(shared.lock);
        if (posix_spawn(&child, program, actions, &attributes, arguments, environment) == 0)
            shared.children.insert(child);
        else
            child = -1;
    }
    posix_spawnattr_destroy(&attributes);
    return child;
}

void ChildRegistry::stop(const std::vector<pid_t>& children, int signal, std::chrono::milliseconds grace)
{
    Registry& shared = registry();
    // Held for the whole grace period, so other registry calls and the interruption wait that
    // long.
    std::lock_guard hold(shared.lock);
    stopLocked(shared, children, signal, grace);
}

std::string ChildRegistry::makeFolder(const std::string& prefix)
{
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error)
        temporary = "/tmp";
    std::string pattern = (temporary / (prefix + "-XXXXXX")).string();
    Registry& shared = registry();
    std::lock_guard hold(shared.lock);
    // mkdtemp replaces the X's in place, so pattern is the real path afterwards. Creating and
    // registering under one lock leaves no moment when an interruption could miss the folder.
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    shared.folders.insert(pattern);
    return pattern;
}

void ChildRegistry::removeFolder(const std::string& path)
{
    Registry& shared = registry();
    std::lock_guard hold(shared.lock);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    // The path is forgotten even when the removal failed.
    shared.folders.erase(path);
}

} // namespace quorvel::bench
