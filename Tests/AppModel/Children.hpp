#pragma once
// Real child processes for the action tests, with the rows the sampler would show for them. Each child is
// killed and reaped when the test ends; tests only ever signal their own children.

#include "CSysInfo/CSysInfo.h"
#include "QuorvelCore/Model/AppGroup.hpp"
#include "Support/TemporaryFolder.hpp"

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace quorvel::testing {

class Child {
public:
    explicit Child(std::vector<std::string> arguments)
    {
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ);
        // Let it reach its steady state (an installed trap, a started sleep).
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        csi_proc record{};
        if (csi_read_process(pid_, &record) == 1)
            start_ = record.start_usec;
    }
    ~Child()
    {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    static Child sleeper() { return Child({"/bin/sleep", "30"}); }
    static Child ignoringTerm() { return Child({"/bin/sh", "-c", "trap '' TERM; while :; do sleep 1; done"}); }

    pid_t pid() const { return pid_; }
    ProcessKey key() const { return {pid_, start_}; }

    // Waits up to two seconds for the child to end; true when it did.
    bool ended()
    {
        for (int i = 0; i < 200 && !reaped_; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                reaped_ = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return reaped_;
    }
    // Ends it now and reaps it, leaving its pid unused.
    void end()
    {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }

    // The one-letter state in /proc/<pid>/stat.
    char state() const
    {
        std::string stat = readText("/proc/" + std::to_string(pid_) + "/stat");
        std::size_t close = stat.rfind(')');
        return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
    }

    // Waits up to two seconds for the state letter; signals take a moment to land.
    bool reaches(char wanted) const
    {
        for (int i = 0; i < 200; ++i) {
            if (state() == wanted)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    ProcessSample sample(std::string name) const
    {
        ProcessSample process;
        process.pid = pid_;
        process.startTime = start_;
        process.name = std::move(name);
        process.cpuOfOneCore = 12;
        return process;
    }

    AppGroup app(std::string name, std::optional<SafeToQuit> safe) const
    {
        AppGroup group;
        group.id = "app:/opt/" + name;
        group.name = name;
        group.kind = AppGroup::Kind::app;
        group.bundlePath = "/opt/" + name;
        group.processes = {sample(name)};
        group.mainPID = pid_;
        group.cpuShare = 30;
        group.safe.kind = safe;
        return group;
    }

private:
    pid_t pid_ = -1;
    std::uint64_t start_ = 0;
    bool reaped_ = false;
};

} // namespace quorvel::testing
