#pragma once
// Where a running process comes from, as far as the operating system records it apart from its file. On Linux
// nearly every program lives under /usr, so a file's folder cannot say whether a process is the system's own
// work; the unit the process runs in, its login session and its user can.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// One byte: every process keeps its origin (memory per process at thousands of processes).
enum class ProcessOrigin : std::uint8_t {
    kernel,        // a kernel thread
    init,          // the init process (pid 1)
    systemService, // a process of a system service unit (system.slice, init.scope)
    userSession,   // started by a person: a login or ssh session, an app scope, a user service, a login user's uid
    unknown,       // the machine records nothing that decides (no cgroups, no login session, a system uid)
};

// The origin from the machine's records under `root` ("/" on the live machine): /proc/<pid>/cgroup,
// /proc/<pid>/loginuid and the login users' uid range of /etc/login.defs. Immutable after construction, so
// any thread may ask.
class ProcessOrigins {
public:
    explicit ProcessOrigins(std::string root = "/");

    ProcessOrigin origin(std::int32_t pid, std::int32_t ppid, std::uint32_t uid) const;

    // Decided from a cgroup file's text alone; `unknown` when it names no unit that decides.
    static ProcessOrigin originOfCgroup(std::string_view cgroupFile);

    bool isLoginUser(std::uint32_t uid) const { return uid >= loginUidMin && uid <= loginUidMax; }

private:
    std::string root;
    std::uint32_t loginUidMin = 1000;
    std::uint32_t loginUidMax = 60000;

    std::string procFile(std::int32_t pid, const char* name) const;
};

} // namespace quorvel
