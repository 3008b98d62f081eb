// The socket link on a real Unix socket: a helper that hangs up on us must not take the app down with it.

#include "QuorvelApp/Helper/SocketHelperConnection.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quorvel;

TEST(SocketHelperConnection, AHelperThatHangsUpFailsTheRequestWithoutSigpipe)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the link only trusts a socket in a root-owned folder";
    quorvel::testing::TemporaryFolder folder;
    chmod(folder.path().c_str(), 0755);
    std::string path = folder.path("helper.sock");

    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);

    std::string whyNot;
    auto connection = SocketHelperConnection::connect(path, geteuid(), [] {}, whyNot);
    ASSERT_TRUE(connection) << whyNot;
    int accepted = accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    close(accepted); // the helper refuses this peer
    close(listener);

    HelperRequest hello = HelperRequest::hello(0, 2);
    for (int i = 0; i < 3; ++i) // the first write may still be buffered; later ones meet the closed peer
        EXPECT_FALSE(connection->sendAndWait(hello, 3));
}
