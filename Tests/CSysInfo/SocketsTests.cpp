/*
 * Checks how lines of the kernel's TCP table are parsed, and what the calls for listening ports
 * and network interfaces report. The parser tests build or list single lines of text and hand them
 * straight to parseTcpLine. The other tests first point the library at a fixture tree through
 * FixtureRoot, so the csi_ calls that follow read prepared files with known sums and sockets. That
 * order matters: a call made before the root is set would not see the fixture.
 */
#include "CSysInfo/CSysInfo.h"
#include "CSysInfo/TcpTable.hpp"
#include "FixtureRoot.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include <bit>
#include <cstring>
#include <string>

using namespace quorvel::csysinfo;
using quorvel::testing::csysinfoFixture;
using quorvel::testing::FixtureRoot;

namespace {

// Only the local address and the state vary. The inode 31337 is what the address test reads back,
// so it has to stay in its column.
std::string tcpLine(const std::string& local, const std::string& state)
{
    return "   7: " + local + " 00000000:0000 " + state +
           " 00000000:00000000 00:00000000 00000000  1000 0 31337 1\n";
}

} // namespace

TEST(TcpTable, AddressesAreHostOrderWordsAndLoopbackIsExact)
{
    if constexpr (std::endian::native != std::endian::little)
        GTEST_SKIP() << "the table lines were written by a little-endian kernel";
    struct Case {
        const char* local;
        bool ipv6;
        // The port is printed as a plain hexadecimal number, without the byte swap of the address:
        // 1F90 is 8080.
        uint16_t port;
        // First and last byte in network order. IPv6 is swapped word by word, so 000080FE starts
        // with 0xFE and a final word of 01000000 ends in 1.
        uint8_t firstByte;
        uint8_t lastByte;
        bool loopback;
    } cases[] = {
        {"0100007F:1F90", false, 8080, 127, 1, true},
        {"0101A8C0:0016", false, 22, 192, 1, false}, // 192.168.1.1
        {"00000000:1388", false, 5000, 0, 0, false},
        {"00000000000000000000000001000000:0277", true, 631, 0, 1, true},    // ::1
        {"000080FE000000000000000001000000:0016", true, 22, 0xFE, 1, false}, // fe80::1
        {"0000000000000000FFFF00000100007F:2382", true, 9090, 0, 1, true},   // ::ffff:127.0.0.1
        {"0000000000000000FFFF00000101A8C0:2382", true, 9090, 0, 1, false},  // ::ffff:192.168.1.1
        {"00000000000000000000000000000000:0050", true, 80, 0, 0, false},    // ::
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local);
        // 0A is the kernel's code for a listening socket, which the isListening check below relies
        // on.
        std::string line = tcpLine(c.local, "0A");
        TcpSocket socket;
        ASSERT_TRUE(parseTcpLine(line.c_str(), c.ipv6, &socket));
        EXPECT_EQ(socket.localPort, c.port);
        EXPECT_EQ(socket.localAddress[0], c.firstByte);
        // An IPv4 address fills only the first four bytes of the array, so its last byte is at
        // index 3.
        EXPECT_EQ(socket.localAddress[c.ipv6 ? 15 : 3], c.lastByte);
        EXPECT_EQ(socket.isLoopback(), c.loopback);
        EXPECT_TRUE(socket.isListening());
        EXPECT_EQ(socket.inode, 31337u);
    }
}

TEST(TcpTable, HeaderAndBrokenLinesAreRefused)
{
    // In turn: the column titles, a local address without a port, a line that stops before the
    // inode, and an empty line.
    const char* lines[] = {
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n",
        "   0: 0100007F 00000000:0000 0A\n",
        "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000\n",
        "",
    };
    for (const char* line : lines) {
        TcpSocket socket;
        EXPECT_FALSE(parseTcpLine(line, false, &socket)) << line;
    }
}

TEST(ListeningPorts, OnePerPortLoopbackOnlyWhenEverySocketIs)
{
    FixtureRoot root(csysinfoFixture("machine"));
    csi_port ports[8];
    int count = csi_listening_ports(100, ports, 8);
    // fd 3 127.0.0.1:8080, fd 4 0.0.0.0:5000, fd 5 [::1]:631, fd 6 127.0.0.1:5000, fd 7 connected, fd 8 port
    // 0, fd 9 [::ffff:127.0.0.1]:9090. Another process's listener on 631 (IPv4, all addresses) is not ours.
    ASSERT_EQ(count, 4);
    struct Expected {
        uint16_t port;
        bool loopbackOnly;
        bool ipv6;
    } expected[] = {{8080, true, false}, {5000, false, false}, {631, true, true}, {9090, true, true}};
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ports[i].port, expected[i].port);
        EXPECT_EQ(ports[i].loopback_only, expected[i].loopbackOnly);
        EXPECT_EQ(ports[i].ipv6, expected[i].ipv6);
    }

    // The result is the number of entries written, not the number found: four ports exist, but
    // room for two gives 2.
    EXPECT_EQ(csi_listening_ports(100, ports, 2), 2);
    EXPECT_EQ(csi_listening_ports(100, ports, 0), 0);
    EXPECT_EQ(csi_listening_ports(90, ports, 8), 0);   // only a connected socket
    EXPECT_EQ(csi_listening_ports(4711, ports, 8), 0); // no process
}

TEST(NetworkTotals, PhysicalInterfacesThatAreUp)
{
    FixtureRoot root(csysinfoFixture("machine"));
    // Counted: eth0 (device link), enp3s0 (wired name), usb0 (device link).
    // Not counted: lo, docker0 (virtual: no device, other name), wlan0 (down).
    uint64_t in = 0, out = 0;
    ASSERT_EQ(csi_network_totals(&in, &out), 1);
    EXPECT_EQ(in, 1000u + 30000 + 500);
    EXPECT_EQ(out, 2000u + 40000 + 600);

    csi_netif interfaces[8];
    int count = csi_network_interfaces(interfaces, 8);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(interfaces[0].name, "eth0");
    EXPECT_EQ(interfaces[1].bytes_in, 30000u);
    EXPECT_STREQ(interfaces[2].name, "usb0");
    EXPECT_EQ(interfaces[2].bytes_out, 600u);
    EXPECT_EQ(csi_network_interfaces(interfaces, 1), 1);
}

// A FIFO or an endless device in place of the table hung or aborted the reader; a negative counter wrapped to
// 1.8e19 bytes.
TEST(NetworkTotals, DamagedTablesAreRefusedWithoutHangingOrWrapping)
{
    struct Case {
        const char* name;
        void (*damage)(const std::filesystem::path& dev);
        // Expected byte count, and also the expected outcome: 0 means the call has to report
        // failure.
        uint64_t in;
    };
    const Case cases[] = {
        {"endless", [](const std::filesystem::path& dev) { std::filesystem::create_symlink("/dev/zero", dev); }, 0},
        {"fifo", [](const std::filesystem::path& dev) { mkfifo(dev.c_str(), 0600); }, 0},
        {"negative",
         [](const std::filesystem::path& dev) {
             // The eth0 line with the negative counter is left out, while enp3s0 still counts, so
             // the total is 30000 and the call succeeds.
             std::ofstream(dev) << "Inter-|\n face |\n  eth0: -5 10 0 0 0 0 0 0 2000 20 0 0 0 0 0 0\n"
                                << "enp3s0: 30000 30 0 0 0 0 0 0 40000 40 0 0 0 0 0 0\n";
         },
         30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quorvel::testing::FixtureCopy copy("machine");
        std::filesystem::path dev = copy.path() / "proc/net/dev";
        // The copied table has to go first: neither a symlink nor a FIFO can be created over an
        // existing file.
        std::filesystem::remove(dev);
        c.damage(dev);
        FixtureRoot root(copy.path());
        uint64_t in = 0, out = 0;
        EXPECT_EQ(csi_network_totals(&in, &out), c.in != 0 ? 1 : 0);
        EXPECT_EQ(in, c.in);
    }
}

TEST(NetworkTotals, UnreadableCountersLeaveTheOutputsAlone)
{
    FixtureRoot root("/nonexistent-root");
    // Nonzero starting values, so that a failing call that cleared its outputs would be noticed.
    uint64_t in = 7, out = 8;
    EXPECT_EQ(csi_network_totals(&in, &out), 0);
    EXPECT_EQ(in, 7u);
    EXPECT_EQ(out, 8u);
}
