#include "Platform/Process/ProcessSignals.hpp"

#include "CSysInfo/CSysInfo.h"

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvel::ProcessSignals {

namespace {

bool startsAt(std::int32_t pid, std::uint64_t startMicroseconds)
{
    csi_proc record{};
    return csi_read_process(pid, &record) == 1 && record.start_usec == startMicroseconds;
}

} // namespace

int send(std::int32_t pid, std::uint64_t startMicroseconds, int signal)
{
    if (pid <= 0)
        return ESRCH;
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return errno == EINVAL ? ESRCH : errno;
    // Checked after the pidfd is held: from here on the pidfd names the process whose start we read, or a
    // process that has ended, which the kernel then refuses to signal.
    int result = 0;
    if (!startsAt(pid, startMicroseconds))
        result = ESRCH;
    else if (syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) != 0)
        result = errno;
    close(pidfd);
    return result;
}

bool isRunning(std::int32_t pid, std::uint64_t startMicroseconds)
{
    return send(pid, startMicroseconds, 0) == 0;
}

} // namespace quorvel::ProcessSignals
