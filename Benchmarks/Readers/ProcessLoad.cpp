/*
 * Counts the processes in /proc once, then spawns sleeping children for the difference and kills
 * them in the destructor.
 */
#include "ProcessLoad.hpp"

#include "ChildRegistry.hpp"

#include <cctype>
#include <csignal>
#include <dirent.h>
#include <string>

extern char** environ;

namespace quorvel::bench {

size_t countProcesses()
{
    size_t count = 0;
    if (DIR* proc = opendir("/proc")) {
        // The cast keeps isdigit defined for bytes above 127.
        while (dirent* entry = readdir(proc))
            count += isdigit(static_cast<unsigned char>(entry->d_name[0])) ? 1 : 0;
        closedir(proc);
    }
    return count;
}

ProcessLoad::ProcessLoad(size_t target, int lifetimeSeconds)
{
    size_t present = countProcesses();
    char program[] = "/bin/sleep";
    std::string duration = std::to_string(lifetimeSeconds);
    char* arguments[] = {program, duration.data(), nullptr};
    // With 100 present and a target of 1,100, this starts 1,000; at or above the target, none.
    for (size_t i = present; i < target; ++i) {
        pid_t child = ChildRegistry::spawn(program, arguments, environ, nullptr);
        // A failed spawn leaves a smaller load, which started() reports.
        if (child < 0)
            break;
        children_.push_back(child);
    }
}

ProcessLoad::~ProcessLoad()
{
    ChildRegistry::stop(children_, SIGKILL, std::chrono::milliseconds(0));
}

} // namespace quorvel::bench
