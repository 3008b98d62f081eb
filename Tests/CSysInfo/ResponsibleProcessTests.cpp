#include "CSysInfo/CSysInfo.h"
#include "FixtureRoot.hpp"

#include <gtest/gtest.h>

#include <cstring>

using quorvel::testing::csysinfoFixture;
using quorvel::testing::FixtureRoot;

TEST(ResponsibleProcess, OldestProcessOfTheAppScope)
{
    FixtureRoot root(csysinfoFixture("machine"));
    struct Case {
        int32_t pid;
        int32_t responsible;
    } cases[] = {
        {100, 90},  // in a child cgroup of the scope: still the scope's
        {90, 90},   // the launcher is responsible for itself
        {200, -1},  // a system service, not an app scope
        {4711, -1}, // no such process
        {0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csi_responsible_pid(c.pid), c.responsible) << c.pid;
}

TEST(ProcessFolder, LinkTextCutToTheBufferAndTerminated)
{
    FixtureRoot root(csysinfoFixture("machine"));
    char folder[64];
    ASSERT_EQ(csi_process_cwd(100, folder, sizeof folder), 1);
    EXPECT_STREQ(folder, "/home/user/project");

    char small[5];
    memset(small, 'x', sizeof small);
    ASSERT_EQ(csi_process_cwd(100, small, sizeof small), 1);
    EXPECT_STREQ(small, "/hom");

    EXPECT_EQ(csi_process_cwd(4711, folder, sizeof folder), 0);
}

TEST(VolumeUsed, OnlyForAnExactMountPoint)
{
    FixtureRoot root(csysinfoFixture("machine")); // its mountinfo lists "/" but not "/usr"
    EXPECT_GT(csi_volume_used("/"), 0u);
    EXPECT_EQ(csi_volume_used("/usr"), 0u);
    EXPECT_EQ(csi_volume_used(nullptr), 0u);
}
