// The peer is a process, not a connection: what a program can do with a connection that the app (or a
// process pretending to be it) opened. Each case got the fans held before the helper pinned its peer.

#include "HelperLive/LiveHelper.hpp"
#include "QuorvelShared/HelperFrame.hpp"
#include "QuorvelShared/HelperProtocol.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <poll.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>

using namespace quorvel;
using quorvel::testing::LiveHelper;
using quorvel::testing::live;

namespace {

// One request on a raw connection: "held"/"refused"/"answered" when the helper replied to it, "closed" when it
// closed the connection or said nothing within 5 seconds.
std::string ask(int fd, const HelperRequest& request)
{
    std::string frame = encodeFrame(request.encode());
    if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()))
        return "closed";
    FrameReader reader(helperReplyLimit);
    char buffer[4096];
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        ssize_t count = poll(&entry, 1, 5000) == 1 ? ::read(fd, buffer, sizeof buffer) : 0;
        if (count <= 0)
            return "closed";
        reader.append(buffer, static_cast<std::size_t>(count));
        while (std::optional<std::string> payload = reader.next()) {
            std::optional<HelperReply> reply = HelperReply::decode(*payload);
            if (!reply || reply->id != request.id)
                continue; // an answer to the app's own requests (its statistics poll)
            if (request.operation == HelperOperation::holdFans)
                return reply->values[0].is_null() ? "held" : "refused";
            return "answered";
        }
    }
}

// What a forked attacker reports back through a pipe.
std::string readAll(int fd)
{
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// What a probe said up to the end of its first line (its hello), while it goes on.
std::string firstLine(int fd)
{
    std::string text;
    char buffer[256];
    while (text.find('\n') == std::string::npos) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

bool leaseActive(const LiveHelper& helper)
{
    return helper.app({"--status"}).find("\"leaseActive\":true") != std::string::npos;
}

bool waitFor(const std::function<bool()>& condition, double seconds = 5)
{
    for (int i = 0; i < seconds * 100; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string executableOf(pid_t pid)
{
    char target[4096];
    ssize_t length = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// The probe at `program`, with its standard output on a pipe whose reading end is returned in `output`.
pid_t startProbe(const std::string& program, const std::vector<std::string>& arguments, int& output,
                 const std::function<void()>& inChild = {})
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        if (inChild)
            inChild();
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    output = fds[0];
    return child;
}

} // namespace

TEST(HelperPeerTrust, AConnectionMadeBeforeTheAppWasExecutedIsNotTheApps)
{
    if (!live())
        GTEST_SKIP() << "needs root and systemd-socket-activate";
    struct Case {
        const char* name;
        // A child of the connecting process keeps the connection and asks once the app runs; otherwise the
        // requests are written before the exec and the app inherits the connection.
        bool keeperChild;
    };
    for (const Case test : {Case{"a child keeps the connection", true}, Case{"requests queued before exec", false}}) {
        // The helper starts only after the exec, as socket activation starts it late: the check sees the app.
        LiveHelper helper({}, LiveHelper::Start::held);
        std::string decoy = helper.folder.path("run/decoy.sock");
        int decoyFd = quorvel::testing::listenAt(decoy); // the app's own hello goes here and waits unanswered
        int go[2], report[2];
        ASSERT_EQ(pipe2(go, O_CLOEXEC), 0); // the helper started below must not keep them open
        ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
        std::string app = helper.appPath();
        pid_t child = fork();
        if (child == 0) {
            close(go[1]);
            close(report[0]);
            // The process that connects is the one that becomes the app.
            int attack = quorvel::testing::connectTo(helper.socket);
            if (!test.keeperChild) {
                std::string frames = encodeFrame(HelperRequest::hello(1, helperProtocolVersion).encode()) +
                                     encodeFrame(HelperRequest::holdFans(2, 1.0, 30).encode());
                [[maybe_unused]] auto sent = ::write(attack, frames.data(), frames.size());
            } else if (fork() == 0) {
                char byte;
                [[maybe_unused]] auto got = ::read(go[0], &byte, 1);
                std::string said = ask(attack, HelperRequest::hello(1, helperProtocolVersion));
                said += " " + ask(attack, HelperRequest::holdFans(2, 1.0, 30));
                [[maybe_unused]] auto wrote = ::write(report[1], said.data(), said.size());
                _exit(0);
            }
            close(report[1]);
            execl(app.c_str(), app.c_str(), "--socket", decoy.c_str(), nullptr);
            _exit(127);
        }
        close(go[0]);
        close(report[1]);
        EXPECT_TRUE(waitFor([&] { return executableOf(child) == app; })) << test.name;
        helper.start();
        close(go[1]); // the keeper goes
        if (test.keeperChild) {
            EXPECT_EQ(readAll(report[0]), "closed closed") << test.name << "\n" << helper.log();
        }
        close(report[0]);
        EXPECT_TRUE(waitFor([&] { return helper.log().find("refused a connection") != std::string::npos; }))
            << test.name << "\n" << helper.log();
        EXPECT_FALSE(leaseActive(helper)) << test.name << "\n" << helper.log();
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(decoyFd);
    }
}

TEST(HelperPeerTrust, AConnectionHandedToAnotherProcessIsClosedBeforeItChangesAnything)
{
    if (!live())
        GTEST_SKIP() << "needs root and systemd-socket-activate";
    LiveHelper helper;
    int output = -1;
    pid_t app = startProbe(helper.appPath(), {"--socket", helper.socket, "--linger", "10"}, output);
    std::string said = firstLine(output);
    ASSERT_NE(said.find("hello: running"), std::string::npos) << said << helper.log();

    // Take the app's connection out of it (pidfd_getfd), as a library loaded into it could, and pass it on
    // with SCM_RIGHTS to a process of our own.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, app, 0));
    ASSERT_GE(pidfd, 0);
    int stolen = -1;
    for (int n = 3; n < 64 && stolen < 0; ++n) {
        int fd = static_cast<int>(syscall(SYS_pidfd_getfd, pidfd, n, 0));
        sockaddr_un peer{};
        socklen_t length = sizeof peer;
        if (fd >= 0 && getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            peer.sun_family == AF_UNIX && helper.socket == peer.sun_path)
            stolen = fd;
        else if (fd >= 0)
            close(fd);
    }
    close(pidfd);
    ASSERT_GE(stolen, 0) << "the app's connection was not found";
    int pass[2], report[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pass), 0);
    ASSERT_EQ(pipe(report), 0);
    pid_t receiver = fork();
    if (receiver == 0) {
        close(report[0]);
        char byte;
        char control[CMSG_SPACE(sizeof(int))];
        iovec data{&byte, 1};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        std::string result = "nothing received";
        if (recvmsg(pass[1], &message, 0) == 1 && CMSG_FIRSTHDR(&message)) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(CMSG_FIRSTHDR(&message)), sizeof fd);
            result = ask(fd, HelperRequest::holdFans(7, 1.0, 30));
        }
        [[maybe_unused]] auto wrote = ::write(report[1], result.data(), result.size());
        _exit(0);
    }
    close(report[1]);
    char byte = 0;
    char control[CMSG_SPACE(sizeof(int))]{};
    iovec data{&byte, 1};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &stolen, sizeof stolen);
    ASSERT_EQ(sendmsg(pass[0], &message, 0), 1);
    close(stolen);
    EXPECT_EQ(readAll(report[0]), "closed") << helper.log();
    // Whichever the helper notices first, a message from the other process or, at a request it checks, the
    // other process holding the connection too, the connection is closed before the hold.
    const std::string log = helper.log();
    EXPECT_TRUE(log.find("sent to by another process") != std::string::npos ||
                log.find("holds the connection too") != std::string::npos)
        << log;
    EXPECT_FALSE(leaseActive(helper)) << helper.log();
    for (pid_t child : {receiver, app}) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    close(output);
    close(report[0]);
    close(pass[0]);
    close(pass[1]);
}

TEST(HelperPeerTrust, ASecondHolderOfTheAppsConnectionIsNoticedAtTheNextRequest)
{
    if (!live())
        GTEST_SKIP() << "needs root and systemd-socket-activate";
    LiveHelper helper;
    int output = -1;
    pid_t app = startProbe(helper.appPath(), {"--socket", helper.socket, "--pause", "2", "--hold", "1"}, output);
    std::string said = firstLine(output);
    ASSERT_NE(said.find("hello: running"), std::string::npos) << said << helper.log();
    // A copy of the app's connection, taken as a process of the same user can (pidfd_getfd), only kept.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, app, 0));
    ASSERT_GE(pidfd, 0);
    std::vector<int> copies;
    for (int n = 3; n < 64; ++n)
        if (int fd = static_cast<int>(syscall(SYS_pidfd_getfd, pidfd, n, 0)); fd >= 0)
            copies.push_back(fd);
    close(pidfd);
    said += readAll(output);
    close(output);
    waitpid(app, nullptr, 0);
    EXPECT_EQ(said.find("hold: held"), std::string::npos) << said;
    EXPECT_NE(helper.log().find("holds the connection too"), std::string::npos) << helper.log();
    EXPECT_FALSE(leaseActive(helper)) << helper.log();
    for (int fd : copies)
        close(fd);
}

TEST(HelperPeerTrust, ATracedOrPreloadedAppIsNotServed)
{
    if (!live())
        GTEST_SKIP() << "needs root and systemd-socket-activate";
#ifdef QUORVEL_SANITIZED
    GTEST_SKIP() << "under AddressSanitizer a preloaded probe stops before it connects (the sanitizer's runtime "
                    "must be loaded first) and a traced one fails at exit (leak detection traces it itself)";
#endif
    struct Case {
        const char* name;
        bool traced;
        std::function<void()> inChild;
        const char* reason;
    };
    const Case cases[] = {
        {"traced", true, [] { ptrace(PTRACE_TRACEME, 0, nullptr, nullptr); }, "traced by"},
        {"LD_PRELOAD", false, [] { setenv("LD_PRELOAD", "libm.so.6", 1); }, "started with LD_PRELOAD"},
        {"LD_AUDIT", false, [] { setenv("LD_AUDIT", "/nonexistent/audit.so", 1); }, "started with LD_AUDIT"},
    };
    for (const Case& test : cases) {
        LiveHelper helper;
        int output = -1;
        pid_t child = startProbe(helper.appPath(), {"--socket", helper.socket, "--hold", "1"}, output, test.inChild);
        for (int status = 0; waitpid(child, &status, 0) == child;) {
            if (!WIFSTOPPED(status))
                break;
            int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
        }
        std::string said = readAll(output);
        close(output);
        EXPECT_NE(said.find("hello: no answer"), std::string::npos) << test.name << ": " << said;
        EXPECT_NE(said.find("hold: The helper didn't answer"), std::string::npos) << test.name << ": " << said;
        EXPECT_NE(helper.log().find(test.reason), std::string::npos) << test.name << ": " << helper.log();
    }
}
