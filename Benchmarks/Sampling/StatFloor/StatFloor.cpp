// The floor a process sampler is measured against from outside: the least a program can do to see every
// process's CPU time each period. Every period (2 s, or the seconds given as its argument) it lists /proc,
// opens /proc/<pid>/stat of each process new since the last period, closes those of processes gone, and reads
// every kept descriptor with pread. A process it cannot keep a descriptor for (the open-file limit is reached) is
// opened, read and closed each period instead, so every process is read whatever the limit. It runs until it is
// signalled or its parent ends.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using OpenStat = std::pair<pid_t, int>; // pid and its stat descriptor (-1: none kept), sorted by pid

// A normal user's soft limit is often 1,024 descriptors: without raising it the floor would read only the first
// thousand processes and look cheaper than it is.
void raiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::vector<pid_t> listProcesses()
{
    std::vector<pid_t> pids;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc))
            if (std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
                pids.push_back(static_cast<pid_t>(std::atoi(entry->d_name)));
        closedir(proc);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

void closeStat(int fd)
{
    if (fd >= 0)
        close(fd);
}

int openStat(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    return open(path, O_RDONLY | O_CLOEXEC);
}

// Keeps the descriptors of processes still listed, opens those of new ones and closes the rest.
std::vector<OpenStat> follow(const std::vector<OpenStat>& kept, const std::vector<pid_t>& listed)
{
    std::vector<OpenStat> next;
    next.reserve(listed.size());
    auto old = kept.begin();
    for (pid_t pid : listed) {
        for (; old != kept.end() && old->first < pid; ++old)
            closeStat(old->second);
        if (old != kept.end() && old->first == pid) {
            next.push_back(*old++);
        } else if (int fd = openStat(pid); fd >= 0) {
            next.emplace_back(pid, fd);
        } else if (errno == EMFILE || errno == ENFILE) {
            next.emplace_back(pid, -1);
        }
    }
    for (; old != kept.end(); ++old)
        closeStat(old->second);
    return next;
}

void readStat(const OpenStat& stat, char* buffer, size_t size)
{
    if (stat.second >= 0) {
        (void)!pread(stat.second, buffer, size, 0);
    } else if (int fd = openStat(stat.first); fd >= 0) {
        (void)!pread(fd, buffer, size, 0);
        close(fd);
    }
}

} // namespace

int main(int argc, char** argv)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1)
        return 0; // the benchmark already ended
    double period = argc > 1 ? std::atof(argv[1]) : 2.0;
    if (!(period >= 0.1))
        period = 2.0;
    raiseDescriptorLimit();
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    std::vector<OpenStat> kept;
    char buffer[1024];
    for (;;) {
        kept = follow(kept, listProcesses());
        for (const OpenStat& stat : kept)
            readStat(stat, buffer, sizeof buffer);
        auto nanoseconds = static_cast<long long>(period * 1e9) + next.tv_nsec;
        next.tv_sec += static_cast<time_t>(nanoseconds / 1'000'000'000);
        next.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    }
}
