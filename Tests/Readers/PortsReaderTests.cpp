// On the real machine: this test process listens and the ports reader finds it. In a fixture tree: a process
// whose descriptors are closed to us is walked once for its start.

#include "QuorvelCore/Readers/PortsReader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel {
namespace {

class Listener {
public:
    explicit Listener(in_addr_t address)
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_addr.s_addr = htonl(address);
        socklen_t size = sizeof bound;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&bound), size) == 0 && listen(fd_, 4) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &size) == 0)
            port_ = ntohs(bound.sin_port);
    }
    ~Listener() { close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(PortsReader, FindsOwnListenersSortedWithTheirReach)
{
    Listener loopback(INADDR_LOOPBACK);
    Listener everywhere(INADDR_ANY);
    ASSERT_GT(loopback.port(), 0);
    ASSERT_GT(everywhere.port(), 0);

    ProcessSample self;
    self.pid = getpid();
    self.name = "ReadersTests";
    ProcessSample fromPS = self;
    fromPS.source = ProcessSample::Source::ps; // figures from ps: never inspected
    std::vector<ListeningPort> ports = PortsReader().read({self, fromPS});

    std::vector<ListeningPort> mine;
    for (const ListeningPort& port : ports)
        if (port.port == loopback.port() || port.port == everywhere.port())
            mine.push_back(port);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_LT(mine[0].port, mine[1].port);
    for (const ListeningPort& port : mine) {
        EXPECT_EQ(port.pid, getpid());
        EXPECT_EQ(port.openToNetwork, port.port == everywhere.port());
        EXPECT_EQ(port.processName, "ReadersTests");
    }
    for (std::size_t i = 1; i < ports.size(); ++i)
        EXPECT_LE(ports[i - 1].port, ports[i].port);
}

TEST(PortsReader, AKeptReaderSeesListenersOpenedAndClosedSinceItsLastRead)
{
    ProcessSample self;
    self.pid = getpid();
    self.name = "ReadersTests";
    PortsReader reader;
    auto mine = [&](int port) {
        std::vector<ListeningPort> ports = reader.read({self});
        return std::count_if(ports.begin(), ports.end(), [&](const ListeningPort& p) { return p.port == port; });
    };
    auto first = std::make_unique<Listener>(INADDR_LOOPBACK);
    EXPECT_EQ(mine(first->port()), 1);
    // This process was walked already: a socket it opens now is still placed.
    Listener second(INADDR_LOOPBACK);
    EXPECT_EQ(mine(second.port()), 1);
    int closed = first->port();
    first.reset();
    EXPECT_EQ(mine(closed), 0);
    EXPECT_EQ(mine(second.port()), 1);
}

// A /proc whose listening sockets and processes' descriptor folders a test lays out.
class PortsFixture {
public:
    PortsFixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ports-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ / "proc/net");
        csi_set_root(root_.c_str());
    }
    ~PortsFixture()
    {
        csi_set_root(nullptr);
        std::filesystem::remove_all(root_);
    }
    PortsFixture(const PortsFixture&) = delete;
    PortsFixture& operator=(const PortsFixture&) = delete;

    // Sockets listening on loopback, on ports 8000, 8001, ... in the order given, or on the ports given.
    void listening(const std::vector<int>& inodes, const std::vector<int>& ports = {})
    {
        std::ofstream table(root_ / "proc/net/tcp");
        table << "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
                 "inode\n";
        for (std::size_t i = 0; i < inodes.size(); ++i)
            table << "   " << i << ": 0100007F:" << std::hex << std::uppercase << (ports.empty() ? 8000 + static_cast<int>(i) : ports[i]) << std::dec
                  << " 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 " << inodes[i]
                  << " 1 0000000000000000 100 0 0 10 0\n";
    }
    void holds(int pid, int inode)
    {
        std::filesystem::path folder = root_ / "proc" / std::to_string(pid) / "fd";
        std::filesystem::create_directories(folder);
        std::filesystem::create_symlink("socket:[" + std::to_string(inode) + "]",
                                        folder / std::to_string(inode));
    }

private:
    std::filesystem::path root_;
};

ProcessSample sampleOf(int pid, std::uint64_t start)
{
    ProcessSample process;
    process.pid = pid;
    process.startTime = start;
    process.name = "p" + std::to_string(pid);
    return process;
}

TEST(PortsReader, AProcessWhoseDescriptorsAreClosedIsWalkedOncePerStart)
{
    PortsFixture machine;
    PortsReader reader;
    auto owners = [&](std::vector<ProcessSample> processes) {
        std::vector<std::int32_t> pids;
        for (const ListeningPort& port : reader.read(processes))
            pids.push_back(port.pid);
        return pids;
    };
    // Pid 10's descriptors cannot be read (another user's process).
    machine.listening({1111});
    machine.holds(20, 1111);
    EXPECT_EQ(owners({sampleOf(10, 5), sampleOf(20, 5)}), (std::vector<std::int32_t>{20}));
    // A new socket is looked for, but not in pid 10 again: had it been walked, it would own this one.
    machine.listening({1111, 2222});
    machine.holds(10, 2222);
    EXPECT_EQ(owners({sampleOf(10, 5), sampleOf(20, 5)}), (std::vector<std::int32_t>{20}));
    // A new process under the same pid is walked.
    machine.listening({1111, 2222, 3333});
    machine.holds(10, 3333);
    EXPECT_EQ(owners({sampleOf(10, 9), sampleOf(20, 5)}), (std::vector<std::int32_t>{20, 10}));
}

// A pass's rows are read as the list of their processes in row order would be: two sockets on one port come
// in that order, and a process the pass did not read itself is not inspected.
TEST(PortsReader, ReadsAPassesRowsAsTheirProcessesInOrder)
{
    PortsFixture machine;
    machine.listening({1111, 2222, 3333}, {8000, 8000, 8001});
    machine.holds(10, 1111);
    machine.holds(30, 2222);
    machine.holds(40, 3333);
    AppGroup first;
    first.processes = {sampleOf(30, 5)};
    AppGroup second;
    second.processes = {sampleOf(20, 5), sampleOf(10, 5), sampleOf(40, 5)};
    second.processes[2].source = ProcessSample::Source::ps;
    std::vector<ListeningPort> fromRows = PortsReader().read(std::vector<AppGroup>{first, second});
    std::vector<ProcessSample> inOrder = {first.processes[0], second.processes[0], second.processes[1],
                                          second.processes[2]};
    EXPECT_EQ(fromRows, PortsReader().read(inOrder));
    ASSERT_EQ(fromRows.size(), 2u);
    EXPECT_EQ(fromRows[0].pid, 30);
    EXPECT_EQ(fromRows[1].pid, 10);
}

} // namespace
} // namespace quorvel
