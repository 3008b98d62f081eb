// On the real machine: this test process listens and the ports reader finds it.

#include "QuorvelCore/Readers/PortsReader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace
} // namespace quorvel
