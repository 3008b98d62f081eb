/*
 * Checks which inherited descriptor the listener accepts under systemd's socket activation. Each
 * case sets the LISTEN_ variables, puts a socket or file at descriptor 3 and calls
 * inheritedSocket() there. A socket is taken only if the variables name this process and a valid
 * count and it is a listening Unix stream socket. The environment and descriptor 3 belong to the
 * whole process, so the cases run one after another and descriptor 3 is put back after each.
 */
#include "QuorvelHelper/HelperListener.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quorvel;

namespace {

// The path must not exist yet, because bind() does not reuse an existing socket file. The zeroed
// address and the copy limit of one byte less keep the path terminated.
int listeningUnixSocket(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 1);
    return fd;
}

// The port stays 0, so the system picks a free one on the loopback address and the test cannot
// collide with another program.
int listeningTcpSocket()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 1);
    return fd;
}

// Runs `step` with `fd` standing at descriptor 3, as systemd passes it, and puts back what was there.
std::optional<int> withDescriptorThree(int fd, const std::function<std::optional<int>()>& step)
{
    // A descriptor already at 3 (when the test runs with 3 closed) stays as it is: closing it would pass nothing.
    int saved = fd == 3 || fcntl(3, F_GETFD) == -1 ? -1 : fcntl(3, F_DUPFD_CLOEXEC, 10);
    if (fd != 3) {
        // dup2() leaves close-on-exec off on the new descriptor, so if the flag is found set after
        // the step, the step set it.
        dup2(fd, 3);
        close(fd);
    }
    std::optional<int> result = step();
    if (saved >= 0) {
        dup2(saved, 3);
        close(saved);
    } else {
        close(3);
    }
    return result;
}

// A null value removes the variable, which is a different case from setting it to an empty text.
void setOrClear(const char* name, const char* value)
{
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

} // namespace

TEST(HelperListener, TakesOnlyTheListeningUnixStreamSocketMeantForThisProcess)
{
    quorvel::testing::TemporaryFolder folder;
    std::string self = std::to_string(getpid());
    std::string other = std::to_string(getpid() + 1);
    struct Case {
        const char* name;
        const char* pid;
        const char* count;
        std::function<int()> socket;
        bool taken;
    };
    auto unixListening = [&] { return listeningUnixSocket(folder.path("helper.sock")); };
    const Case cases[] = {
        {"systemd's socket", self.c_str(), "1", unixListening, true},
        {"meant for another process", other.c_str(), "1", unixListening, false},
        {"no count", self.c_str(), nullptr, unixListening, false},
        {"no sockets", self.c_str(), "0", unixListening, false},
        {"a count with trailing text", self.c_str(), "1x", unixListening, false},
        {"no process named", nullptr, "1", unixListening, false},
        {"not listening", self.c_str(), "1", [] { return socket(AF_UNIX, SOCK_STREAM, 0); }, false},
        {"datagrams", self.c_str(), "1", [] { return socket(AF_UNIX, SOCK_DGRAM, 0); }, false},
        {"a TCP socket", self.c_str(), "1", listeningTcpSocket, false},
        {"a plain file", self.c_str(), "1", [&] { return open(folder.write("file", "x").c_str(), O_RDONLY); }, false},
    };
    for (const Case& test : cases) {
        // Removes the socket file left by the case before, so the next bind() to the same path can
        // succeed.
        unlink(folder.path("helper.sock").c_str());
        setOrClear("LISTEN_PID", test.pid);
        setOrClear("LISTEN_FDS", test.count);
        setenv("LISTEN_FDNAMES", "helper", 1);
        bool closeOnExec = false;
        std::optional<int> taken = withDescriptorThree(test.socket(), [&] {
            std::optional<int> fd = HelperListener::inheritedSocket();
            // Read inside the step, because descriptor 3 is put back or closed as soon as the step
            // returns.
            closeOnExec = (fcntl(3, F_GETFD) & FD_CLOEXEC) != 0;
            return fd;
        });
        EXPECT_EQ(taken.has_value(), test.taken) << test.name;
        if (test.taken) {
            EXPECT_EQ(taken, 3) << test.name;
            EXPECT_TRUE(closeOnExec) << test.name;
        }
        // Whatever the outcome, no child started later takes the sockets for its own.
        EXPECT_EQ(std::getenv("LISTEN_PID"), nullptr) << test.name;
        EXPECT_EQ(std::getenv("LISTEN_FDS"), nullptr) << test.name;
        EXPECT_EQ(std::getenv("LISTEN_FDNAMES"), nullptr) << test.name;
    }
}
