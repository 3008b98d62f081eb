#include "QuorvelHelper/PeerCheck.hpp"

#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel;

TEST(PeerCheck, StartTicksAreReadAfterTheLastParenthesis)
{
    EXPECT_TRUE(processStartTicks(getpid()));
    EXPECT_EQ(processStartTicks(getpid()), processStartTicks(getpid()));
    EXPECT_FALSE(processStartTicks(-1));
}

TEST(PeerCheck, ProgramsMustBeRootOwnedAndUnwritableByOthers)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to own the files";
    quorvel::testing::TemporaryFolder folder;
    std::string program = folder.write("X.app/Contents/MacOS/Quorvel", "#", true);
    std::string why;
    EXPECT_TRUE(isRootOwnedAndProtected(program, why)) << why;
    chmod(program.c_str(), 0775);
    EXPECT_FALSE(isRootOwnedAndProtected(program, why));
    chmod(program.c_str(), 0755);
    chmod(folder.path("X.app/Contents").c_str(), 0777);
    EXPECT_FALSE(isRootOwnedAndProtected(program, why));
    chmod(folder.path("X.app/Contents").c_str(), 0755);
    EXPECT_TRUE(chown(program.c_str(), 65534, 65534) == 0);
    EXPECT_FALSE(isRootOwnedAndProtected(program, why));
    EXPECT_FALSE(isRootOwnedAndProtected(folder.path("X.app"), why)); // a folder is not a program
}

TEST(PeerCheck, RefusesWithoutTeamForeignUsersAndOtherExecutables)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    PeerPolicy policy;
    policy.appPath = "/opt/Quorvel.app/Contents/MacOS/Quorvel";
    policy.companionPath = "/opt/Quorvel.app/Contents/Helpers/quorvel";
    policy.userAllowed = [](uid_t, gid_t, pid_t) { return true; };
    std::string why;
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
    PeerPolicy policy = PeerPolicy::forHelperAt("/opt/Quorvel.app/Contents/MacOS/QuorvelHelper", "T");
    EXPECT_EQ(policy.appPath, "/opt/Quorvel.app/Contents/MacOS/Quorvel");
    EXPECT_EQ(policy.companionPath, "/opt/Quorvel.app/Contents/Helpers/quorvel");
    EXPECT_TRUE(allowedUser(0, 0, getpid()));
}
