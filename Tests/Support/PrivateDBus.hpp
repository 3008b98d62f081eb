#pragma once
// A private D-Bus for a test: a dbus-daemon started with the session configuration, and a server connection
// on it that a stand-in service answers from, processed on its own thread. Everything is ended and reaped
// when the object goes. Tests skip when dbus-daemon is not installed.

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quorvel::testing {

class PrivateDBus {
public:
    // Starts the daemon and connects the server; false (with a test failure or skip noted) when it can't.
    bool start()
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
        std::string config = "--config-file=/usr/share/dbus-1/session.conf";
        const char* argv[] = {"/usr/bin/dbus-daemon", config.c_str(), "--nofork", "--print-address=3", nullptr};
        int spawned = posix_spawn(&daemon_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        if (spawned != 0) {
            daemon_ = -1;
            close(pipeFds[0]);
            return false;
        }
        char buffer[512];
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer - 1);
        close(pipeFds[0]);
        if (n <= 0)
            return false;
        address_.assign(buffer, static_cast<size_t>(n));
        while (!address_.empty() && address_.back() == '\n')
            address_.pop_back();
        return sd_bus_new(&server_) >= 0 && sd_bus_set_address(server_, address_.c_str()) >= 0 &&
               sd_bus_set_bus_client(server_, 1) >= 0 && sd_bus_start(server_) >= 0;
    }

    // Processes the server's messages on a thread of its own until the object goes. Call after the stand-in
    // has added its objects and taken its name.
    void serve()
    {
        serving_ = std::thread([this] {
            while (!stop_) {
                int r = sd_bus_process(server_, nullptr);
                if (r == 0)
                    sd_bus_wait(server_, 50'000);
                else if (r < 0)
                    break;
            }
        });
    }

    ~PrivateDBus()
    {
        stop_ = true;
        if (serving_.joinable())
            serving_.join();
        sd_bus_flush_close_unref(server_);
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            waitpid(daemon_, nullptr, 0);
        }
    }

    const std::string& address() const { return address_; }
    sd_bus* server() const { return server_; }

private:
    pid_t daemon_ = -1;
    std::string address_;
    sd_bus* server_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread serving_;
};

} // namespace quorvel::testing
