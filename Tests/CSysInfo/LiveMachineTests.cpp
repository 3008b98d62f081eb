// A few checks on the real /proc: the layers read this machine, not only fixtures.
#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/ProcessTable.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Burns a little CPU so the process has clock ticks to report.
void burnCpu()
{
    volatile uint64_t sink = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    while (std::chrono::steady_clock::now() < until)
        sink = sink + 1;
}

// A TCP socket listening on an ephemeral port of the given IPv4 address; -1 when it cannot be made.
int listenOn(const char* address, uint16_t* port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    inet_pton(AF_INET, address, &where.sin_addr);
    socklen_t length = sizeof where;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&where), length) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    *port = ntohs(where.sin_port);
    return fd;
}

const csi_port* findPort(const csi_port* ports, int count, uint16_t port)
{
    for (int i = 0; i < count; ++i)
        if (ports[i].port == port)
            return &ports[i];
    return nullptr;
}

} // namespace

TEST(LiveMachine, OwnProcessIsListedWithUsage)
{
    burnCpu();
    std::vector<csi_proc> records(8192);
    int count = csi_list_processes(records.data(), int(records.size()), 1);
    ASSERT_GT(count, 1);
    const csi_proc* self = nullptr;
    for (int i = 0; i < count; ++i)
        if (records[i].pid == getpid())
            self = &records[i];
    ASSERT_NE(self, nullptr);
    EXPECT_TRUE(self->has_rusage);
    EXPECT_GT(self->cpu_ticks, 0u);
    EXPECT_GT(self->footprint, 0u);
    EXPECT_GE(self->threads, 1);
    EXPECT_EQ(self->uid, geteuid());

    csi_proc single{};
    ASSERT_EQ(csi_read_process(getpid(), &single), 1);
    EXPECT_EQ(single.start_usec, self->start_usec); // one start-time formula: the same process key
    EXPECT_STREQ(single.name, self->name);
}

TEST(LiveMachine, OwnListeningSocketsShowAsPorts)
{
    uint16_t loopbackPort = 0, anyPort = 0;
    int loopback = listenOn("127.0.0.1", &loopbackPort);
    int any = listenOn("0.0.0.0", &anyPort);
    ASSERT_GE(loopback, 0);
    ASSERT_GE(any, 0);

    csi_port ports[64];
    int count = csi_listening_ports(getpid(), ports, 64);
    const csi_port* local = findPort(ports, count, loopbackPort);
    const csi_port* open = findPort(ports, count, anyPort);
    ASSERT_NE(local, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(local->loopback_only);
    EXPECT_FALSE(open->loopback_only);
    close(loopback);
    close(any);
}

TEST(LiveMachine, OpenFileMakesItsVolumeHeld)
{
    std::string path = (std::filesystem::temp_directory_path() / "csysinfo-holder-XXXXXX").string();
    int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    // Room for every process of a busy machine: thousands of them hold the temporary folder's volume.
    std::vector<int32_t> pids(1 << 20);
    int count = csi_volume_holders(path.c_str(), pids.data(), static_cast<int>(pids.size()));
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || pids[i] == getpid();
    EXPECT_TRUE(found);
    close(fd);
    unlink(path.c_str());
}

// However /proc is listed (whole, only the pids handed out since, or not at all while nothing forked), a child
// started between two passes is listed at the next, and one that ended is gone from it.
TEST(LiveMachine, AChildStartedOrEndedBetweenPassesIsSeenAtTheNext)
{
    quorvel::csysinfo::ProcessTable table;
    std::vector<csi_proc> records(32768);
    auto parentOf = [&](pid_t pid) {
        int count = table.list(records.data(), int(records.size()), 0);
        for (int i = 0; i < count; ++i)
            if (records[i].pid == pid)
                return records[i].ppid;
        return -1;
    };
    for (int pass = 0; pass < 3; ++pass)
        parentOf(getpid());
    for (int round = 0; round < 5; ++round) {
        pid_t child = fork();
        if (child == 0) {
            pause();
            _exit(0);
        }
        ASSERT_GT(child, 0);
        EXPECT_EQ(parentOf(child), getpid()) << "round " << round;
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        EXPECT_EQ(parentOf(child), -1) << "round " << round;
    }
    if (table.listing().listsByRange()) {
        EXPECT_GT(table.listing().rangeListings(), 0u);
    }
}
