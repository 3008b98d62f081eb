#include "ProcessLoad.hpp"

#include <cctype>
#include <csignal>
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace quorvel::bench {

size_t countProcesses()
{
    size_t count = 0;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc))
            count += isdigit(static_cast<unsigned char>(entry->d_name[0])) ? 1 : 0;
        closedir(proc);
    }
    return count;
}

ProcessLoad::ProcessLoad(size_t target)
{
    size_t present = countProcesses();
    char program[] = "/bin/sleep";
    char duration[] = "900"; // ends by itself should the benchmark die first
    char* arguments[] = {program, duration, nullptr};
    for (size_t i = present; i < target; ++i) {
        pid_t child = 0;
        if (posix_spawn(&child, program, nullptr, nullptr, arguments, environ) != 0)
            break;
        children_.push_back(child);
    }
}

ProcessLoad::~ProcessLoad()
{
    for (pid_t child : children_)
        kill(child, SIGKILL);
    for (pid_t child : children_)
        waitpid(child, nullptr, 0);
}

} // namespace quorvel::bench
