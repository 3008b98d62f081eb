/*
 * Asks the Linux kernel over netlink for its TCP sockets and returns the bytes received and
 * acknowledged, keyed by socket inode. readTcpSocketCounters runs one dump for IPv4 and one for
 * IPv6 into the same map. Each dump sends a single request and then reads messages until the
 * kernel marks the end.
 */
#include "SocketCounters.hpp"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel::nettop {
namespace {

// Owns the descriptor and closes it on every way out of collectFamily. Copying is deleted because
// two owners would close the same number twice.
class NetlinkSocket {
public:
    NetlinkSocket() : fd_(socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
    ~NetlinkSocket()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

bool sendDumpRequest(int fd, uint8_t family)
{
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = family;
    message.request.sdiag_protocol = IPPROTO_TCP;
    // Extension n is asked for through bit n - 1. Without this bit the replies carry no tcp_info
    // and no counter would be found.
    message.request.idiag_ext = 1 << (INET_DIAG_INFO - 1);
    // Every state but LISTEN: listeners carry no traffic of their own.
    message.request.idiag_states = ~0u & ~(1u << 10);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
           static_cast<ssize_t>(sizeof message);
}

// Reads the bytes of the tcp_info attribute when the kernel's record is new enough to hold them.
bool countsFromInfo(const rtattr* attribute, ByteCounts* counts)
{
    size_t payload = RTA_PAYLOAD(attribute);
    // The received count lies after the acknowledged one in tcp_info, so a payload reaching its
    // end holds both.
    if (payload < offsetof(tcp_info, tcpi_bytes_received) + sizeof(uint64_t))
        return false;
    tcp_info info{};
    // The kernel's record may be shorter or longer than this struct: a missing tail stays zero, a
    // surplus is cut. Copying also avoids reading 64-bit fields at an address that may not be
    // aligned for them.
    memcpy(&info, RTA_DATA(attribute), payload < sizeof info ? payload : sizeof info);
    counts->bytesIn = info.tcpi_bytes_received;
    // Bytes sent but not yet acknowledged aren't in this count.
    counts->bytesOut = info.tcpi_bytes_acked;
    return true;
}

// Collects one family's dump on its own netlink socket, so a failed dump leaves nothing behind for the next;
// false when the dump failed.
bool collectFamily(uint8_t family, std::unordered_map<uint64_t, ByteCounts>& counters)
{
    NetlinkSocket netlink;
    int fd = netlink.fd();
    if (fd < 0 || !sendDumpRequest(fd, family))
        return false;
    alignas(nlmsghdr) char buffer[256 * 1024];
    // A dump can span several datagrams, each with several messages. Only NLMSG_DONE ends it as a
    // success.
    for (;;) {
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return false;
        int remaining = static_cast<int>(got);
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, remaining);
             header = NLMSG_NEXT(header, remaining)) {
            if (header->nlmsg_type == NLMSG_DONE)
                return true;
            if (header->nlmsg_type == NLMSG_ERROR)
                return false;
            if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY)
                continue;
            auto* record = static_cast<inet_diag_msg*>(NLMSG_DATA(header));
            // Sockets without an inode, such as those in TIME_WAIT, belong to no descriptor and
            // would all collide on key 0.
            if (header->nlmsg_len < NLMSG_LENGTH(sizeof *record) || record->idiag_inode == 0)
                continue;
            int attributesLength = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *record));
            for (auto* attribute = reinterpret_cast<rtattr*>(record + 1); RTA_OK(attribute, attributesLength);
                 attribute = RTA_NEXT(attribute, attributesLength)) {
                ByteCounts counts;
                if (attribute->rta_type == INET_DIAG_INFO && countsFromInfo(attribute, &counts))
                    counters[record->idiag_inode] = counts;
            }
        }
    }
}

} // namespace

std::optional<std::unordered_map<uint64_t, ByteCounts>> readTcpSocketCounters()
{
    std::unordered_map<uint64_t, ByteCounts> counters;
    bool ipv4 = collectFamily(AF_INET, counters);
    bool ipv6 = collectFamily(AF_INET6, counters);
    // One family is enough, as on a system without IPv6. An empty map means no counters were
    // found; absent means both dumps failed.
    if (!ipv4 && !ipv6)
        return std::nullopt;
    return counters;
}

} // namespace quorvel::nettop
