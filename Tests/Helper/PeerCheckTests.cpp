/*
 * Exercises the checks a helper makes before it serves a caller, against real processes, files and
 * socket pairs instead of fakes. The peer tests cover who is at the other end of a socket, who
 * owns the program file and who may write to it, who is tracing a process and whether its
 * environment injects code into the loader. The socket tests find which inode is at the far end
 * and whether a process still holds it. Children are killed and reaped by the test that started
 * them.
 */
#include "QuorvelHelper/PeerCheck.hpp"
#include "QuorvelHelper/SocketHolders.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel;

TEST(PeerCheck, StartTicksAreReadAfterTheLastParenthesis)
{
    // A live process yields a value, the value is the same on a second read, and a pid that cannot
    // exist yields none. A start time that moved between reads would be useless for telling one
    // process from a later one with the same pid.
    EXPECT_TRUE(processStartTicks(getpid()));
    EXPECT_EQ(processStartTicks(getpid()), processStartTicks(getpid()));
    EXPECT_FALSE(processStartTicks(-1));
}

TEST(PeerCheck, ProgramsMustBeRootOwnedAndUnwritableByOthers)
{
    // The files take the owner of the running process, so without root the first expectation would
    // fail for the wrong reason, and the chown below would be refused.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to own the files";
    quorvel::testing::TemporaryFolder folder;
    std::string program = folder.write("X.app/Contents/MacOS/Quorvel", "#", true);
    std::string why;
    EXPECT_TRUE(isRootOwnedAndProtected(program, why)) << why;
    // 0775 adds write permission for the group only, which is already enough to be refused.
    chmod(program.c_str(), 0775);
    EXPECT_FALSE(isRootOwnedAndProtected(program, why));
    chmod(program.c_str(), 0755);
    // The program is back at 0755, so the refusal can come only from the folder above it. Whoever
    // may write to a folder can swap the files in it, however well each file is protected.
    chmod(folder.path("X.app/Contents").c_str(), 0777);
    EXPECT_FALSE(isRootOwnedAndProtected(program, why));
    chmod(folder.path("X.app/Contents").c_str(), 0755);
    // Both modes are restored first, which leaves the foreign owner as the single reason for the
    // next refusal.
    EXPECT_TRUE(chown(program.c_str(), 65534, 65534) == 0);
    EXPECT_FALSE(isRootOwnedAndProtected(program, why));
    EXPECT_FALSE(isRootOwnedAndProtected(folder.path("X.app"), why)); // a folder is not a program
}

TEST(PeerCheck, RefusesWithoutTeamForeignUsersAndOtherExecutables)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The policy starts without a team and is filled in step by step, so each call gets past the
    // previous refusal and meets the next one: team, then user, then executable.
    PeerPolicy policy;
    policy.appPath = "/opt/Quorvel.app/Contents/MacOS/Quorvel";
    policy.companionPath = "/opt/Quorvel.app/Contents/Helpers/quorvel";
    policy.userAllowed = [](uid_t, gid_t, pid_t) { return true; };
    std::string why;
    // Both ends of the pair were made here, so the peer being judged is this test process itself.
    EXPECT_FALSE(checkPeer(pair[0], policy, why));
    EXPECT_EQ(why, "this helper carries no team");

    policy.team = "QRVL7K2M9D";
    policy.userAllowed = [](uid_t, gid_t, pid_t) { return false; };
    EXPECT_FALSE(checkPeer(pair[0], policy, why));
    EXPECT_NE(why.find("neither the active user nor in the group"), std::string::npos) << why;

    policy.userAllowed = [](uid_t, gid_t, pid_t) { return true; };
    EXPECT_FALSE(checkPeer(pair[0], policy, why)); // this test program is not the installed app
    EXPECT_NE(why.find("is not the installed app or tool"), std::string::npos) << why;
    close(pair[0]);
    close(pair[1]);
}

TEST(PeerCheck, PolicyNamesTheProgramsBesideTheHelper)
{
    FixedSessions sessions;
    PeerPolicy policy = PeerPolicy::forHelperAt("/opt/Quorvel.app/Contents/MacOS/QuorvelHelper", "T", sessions);
    EXPECT_EQ(policy.appPath, "/opt/Quorvel.app/Contents/MacOS/Quorvel");
    EXPECT_EQ(policy.companionPath, "/opt/Quorvel.app/Contents/Helpers/quorvel");
    EXPECT_TRUE(policy.userAllowed(0, 0, getpid()));
}

TEST(PeerCheck, TracerIsTheProcessThatAttached)
{
    // PTRACE_TRACEME makes the parent the tracer, and SIGSTOP holds the child still while it is
    // examined. WUNTRACED is needed below, since waitpid would otherwise wait for an exit and not
    // report the stop.
    pid_t child = fork();
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_EQ(tracerOf(child), getpid());
    kill(child, SIGKILL);
    // A killed child stays a zombie with its pid in use until it is reaped, so the wait must come
    // before the last check.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(tracerOf(child), std::nullopt); // gone
}

TEST(PeerCheck, LoaderInjectionIsReadFromTheEnvironmentTheProcessStartedWith)
{
    struct Case {
        const char* variable;
        std::optional<std::string> found;
    };
    // A case expects the bare variable name, or nothing if the entry is harmless. XLD_PRELOAD
    // shows that the name must match from its first character and not just appear inside another.
    const Case cases[] = {
        {"HOME=/root", std::nullopt},
        {"LD_PRELOAD=libm.so.6", "LD_PRELOAD"},
        {"LD_AUDIT=/nonexistent/audit.so", "LD_AUDIT"},
        {"LD_LIBRARY_PATH=/tmp", "LD_LIBRARY_PATH"},
        {"LD_LIBRARY_PATH=", std::nullopt}, // empty: the loader searches nothing more
        {"XLD_PRELOAD=libm.so.6", std::nullopt},
    };
    for (const Case& test : cases) {
        const char* argv[] = {"/bin/sleep", "10", nullptr};
        const char* environment[] = {"PATH=/usr/bin:/bin", test.variable, nullptr};
        pid_t child = -1;
        ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv),
                              const_cast<char* const*>(environment)),
                  0);
        // posix_spawn returns once the exec has begun; the new environment is in place a moment later.
        const std::string environmentFile = "/proc/" + std::to_string(child) + "/environ";
        // Waits at most 200 times 5 ms, about one second, so a child whose environment never
        // appears fails the expectation instead of hanging the test.
        for (int i = 0; i < 200 && quorvel::testing::readText(environmentFile).empty(); ++i)
            usleep(5000);
        EXPECT_EQ(loaderInjection(child), test.found) << test.variable;
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

TEST(SocketHolders, WhetherAProcessHoldsThePeersEndAndIfItIsCloseOnExec)
{
    int plain[2], sealed[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, plain), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sealed), 0);
    struct stat plainPeer {}, sealedPeer {};
    // fstat on the far descriptor gives the inode number that the lookup from the near end has to
    // arrive at.
    fstat(plain[1], &plainPeer);
    fstat(sealed[1], &sealedPeer);
    EXPECT_EQ(peerSocketInode(plain[0]), plainPeer.st_ino);
    EXPECT_EQ(peerSocketInode(sealed[0]), sealedPeer.st_ino);
    // The second field of the holder is whether the descriptor is close-on-exec: false for the
    // plain pair, true for the one made with SOCK_CLOEXEC.
    EXPECT_EQ(socketHeldBy(getpid(), plainPeer.st_ino), (SocketHolder{getpid(), false}));
    EXPECT_EQ(socketHeldBy(getpid(), sealedPeer.st_ino), (SocketHolder{getpid(), true}));
    // A second descriptor on the same socket without close-on-exec is enough to make it not so.
    int copy = fcntl(sealed[1], F_DUPFD, 10);
    EXPECT_EQ(socketHeldBy(getpid(), sealedPeer.st_ino), (SocketHolder{getpid(), false}));
    close(copy);
    close(sealed[1]);
    // With the copy and the original closed, no descriptor here refers to that inode. The near
    // end, sealed[0], is still open but is a socket with an inode of its own.
    EXPECT_EQ(socketHeldBy(getpid(), sealedPeer.st_ino), std::nullopt);
    EXPECT_EQ(socketHeldBy(-1, plainPeer.st_ino), std::nullopt);

    // An ordinary file has no peer, so the lookup gives nothing instead of some unrelated inode.
    int file = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(peerSocketInode(file), std::nullopt);
    for (int fd : {plain[0], plain[1], sealed[0], file})
        close(fd);
}
