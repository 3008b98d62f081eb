/*
 * Follows TCP byte counts from single sockets to per-process rows and on to CSV text. The first
 * two tests use fixed counters, so sums and escaping can be compared exactly; the last sends real
 * loopback traffic. There the order matters: the bytes must have arrived before the counters are
 * read, and the sockets stay open until the rows are built, because a process is found through the
 * sockets it holds.
 */
#include "FixtureRoot.hpp"
#include "ProcessTraffic.hpp"
#include "SocketCounters.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quorvel::nettop;
using quorvel::testing::csysinfoFixture;

namespace {

std::string csvOf(const std::vector<ProcessTraffic>& rows)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    writeCsv(out, rows);
    // Closing flushes the stream and settles text and size; before that they may not be current.
    // The buffer then belongs to this function, which copies it before freeing it.
    fclose(out);
    std::string result(text, size);
    free(text);
    return result;
}

} // namespace

TEST(NettopTraffic, SocketsAddUpPerProcessAndASharedSocketCountsOnce)
{
    // pid 90 and pid 100 both hold socket 5555 (inherited across fork); 31337 belongs to nobody readable;
    // pid 200's only socket has no TCP counters, so it is listed with nothing.
    std::unordered_map<uint64_t, ByteCounts> sockets = {
        {1111, {10, 20}}, {2222, {5, 5}}, {5555, {1000, 2000}}, {31337, {7, 7}}};
    std::vector<ProcessTraffic> rows = attributeToProcesses(csysinfoFixture("machine").string(), sockets);
    // Process 100 gets 10 + 5 in and 20 + 5 out from its own two sockets. The shared socket goes
    // to 90, the lower pid, and not to both.
    std::vector<ProcessTraffic> expected = {
        {90, "gnome-launcher", {1000, 2000}},
        {100, "my (odd) app) x", {15, 25}},
        {200, "cupsd", {0, 0}},
    };
    EXPECT_EQ(rows, expected);
}

TEST(NettopTraffic, CsvHasNettopsShapeAndNamesCannotShiftFields)
{
    // The comma and the line break in the second name would add a field and a row, so each becomes
    // an underscore. The byte count is the largest unsigned 64-bit value and must not print as
    // negative.
    std::vector<ProcessTraffic> rows = {{812, "Safari", {1000, 200}},
                                        {9, "a,b\nc", {0, 18446744073709551615u}}};
    EXPECT_EQ(csvOf(rows), ",bytes_in,bytes_out,\nSafari.812,1000,200,\na_b_c.9,0,18446744073709551615,\n");
    EXPECT_EQ(csvOf({}), ",bytes_in,bytes_out,\n");
}

TEST(NettopTraffic, LiveLoopbackConnectionIsCountedForThisProcess)
{
    int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(server, 1), 0);
    ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
    int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The kernel completes the connection through the listen queue, so one thread can connect
    // first and accept afterwards.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), length), 0);
    int accepted = accept(server, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    char payload[5000] = {};
    ASSERT_EQ(send(client, payload, sizeof payload, 0), ssize_t(sizeof payload));
    size_t received = 0;
    // TCP keeps no message boundaries, so one recv may return only part of the payload.
    while (received < sizeof payload) {
        ssize_t got = recv(accepted, payload, sizeof payload, 0);
        ASSERT_GT(got, 0);
        received += size_t(got);
    }

    auto sockets = readTcpSocketCounters();
    ASSERT_TRUE(sockets.has_value());
    const ProcessTraffic* self = nullptr;
    std::vector<ProcessTraffic> rows = attributeToProcesses("", *sockets);
    for (const ProcessTraffic& row : rows)
        if (row.pid == getpid())
            self = &row;
    ASSERT_NE(self, nullptr);
    // This process holds both ends, so its single row has both directions. The checks are lower
    // bounds because its other TCP sockets would count too.
    EXPECT_GE(self->bytes.bytesIn, sizeof payload);  // received by the accepted side
    EXPECT_GE(self->bytes.bytesOut, sizeof payload); // acknowledged to the client side
    close(accepted);
    close(client);
    close(server);
}
