// Asking a container engine for its containers over a Unix socket, against a fake engine in a temp folder.

#include "QuorvelCore/Dev/Docker.hpp"
#include "Dev/FakeEngine.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace quorvel {
namespace {

using testing::FakeEngine;
using testing::replying;

// Made to exercise the parsing: the containers are not in name order, 8080 appears twice, 443
// comes after it, and one port has no public number.
const std::string twoContainers =
    R"([{"Id":"b1","Names":["/web-1"],"Image":"nginx","State":"running","Ports":[{"PublicPort":8080},)"
    R"({"PrivatePort":80},{"PublicPort":8080},{"PublicPort":443}]},)"
    R"({"Id":"a2","Names":["/db"],"Image":"postgres:16","State":"exited"}])";

// There is no Content-Length, so the body ends where the connection closes. The blank line after
// the headers is what separates them from the body.
std::string ok(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n" + body;
}

TEST(DockerGet, SendsExactlyTheListingRequestAndReturnsTheBodyOfA200)
{
    testing::TemporaryFolder folder;
    FakeEngine engine(folder.path("docker.sock"), replying(ok(twoContainers)));
    ASSERT_TRUE(engine.isListening());

    // Goes through the whole path: connect, send, split off the header, parse and sort. "db" comes
    // before "web-1", and the ports of the second container shrink to 443 and 8080.
    auto status = Docker::read(2, {folder.path("docker.sock")});
    ASSERT_TRUE(status.isRunning());
    ASSERT_EQ(status.containers.size(), 2u);
    EXPECT_EQ(status.containers[0], (DockerContainer{"a2", "db", "postgres:16", "exited", {}}));
    EXPECT_EQ(status.containers[1], (DockerContainer{"b1", "web-1", "nginx", "running", {443, 8080}}));
    // The whole request is compared, so an extra header or a second request would fail. Under
    // HTTP/1.0 the answer comes unchunked, which lets the body be read up to the close.
    EXPECT_EQ(engine.requests(),
              (std::vector<std::string>{"GET /containers/json?all=1 HTTP/1.0\r\nHost: docker\r\n\r\n"}));
}

TEST(DockerGet, RefusesEveryAnswerButA200WithAHeaderEnd)
{
    // get() judges the status line and the header end but not the body, so "hello" passes here and
    // is left for parse() to refuse. An empty body is a value, not a failure, as the last case
    // shows; its length is given because the string starts with a zero byte, which would otherwise
    // end it.
    struct Case {
        const char* what;
        std::string answer;
        std::optional<std::string> body;
    } cases[] = {
        {"an empty list", ok("[]"), "[]"},
        {"not JSON", ok("hello"), "hello"},
        {"HTTP/1.0 status line", "HTTP/1.0 200 OK\r\n\r\n[]", "[]"},
        {"not found", "HTTP/1.1 404 Not Found\r\n\r\n{\"message\":\"no\"}", std::nullopt},
        {"no header end", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n", std::nullopt},
        {"200 past the status line", "HTTP/1.1 500 Oops\r\nX: 200\r\n\r\n[]", std::nullopt},
        {"nothing at all", "", std::nullopt},
        {"binary noise", std::string("\x00\xff\xfe 200\r\n\r\n", 11), ""},
    };
    testing::TemporaryFolder folder;
    for (const Case& c : cases) {
        // The path is the same in every round, and bind fails on a path that exists, so the file
        // is removed before the next engine starts.
        std::string path = folder.path("e.sock");
        ::unlink(path.c_str());
        FakeEngine engine(path, replying(c.answer));
        ASSERT_TRUE(engine.isListening());
        EXPECT_EQ(Docker::get(Docker::containersRequest, path, 2), c.body) << c.what;
    }
}

TEST(DockerGet, AnEngineThatNeverAnswersCostsOneTimeOut)
{
    testing::TemporaryFolder folder;
    FakeEngine silent(folder.path("silent.sock"), FakeEngine::hang);
    // The steady clock is used because a change of the system time would spoil the measured span.
    auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(Docker::get(Docker::containersRequest, folder.path("silent.sock"), 1), std::nullopt);
    // Bounds, not timing: the call must end, and not before its time-out.
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(900));

    // A fraction of a second is kept, not cut to "no time-out at all".
    EXPECT_EQ(Docker::get(Docker::containersRequest, folder.path("silent.sock"), 0.05), std::nullopt);
    // Socket time-out options read zero as waiting without end, so a time-out of 0 is a case of
    // its own: the call must still come back, with no body.
    EXPECT_EQ(Docker::get(Docker::containersRequest, folder.path("silent.sock"), 0), std::nullopt);
}

TEST(DockerGet, APeerThatDripsBytesIsCutOffAfterThreeTimeOuts)
{
    testing::TemporaryFolder folder;
    // A byte every 20 ms keeps each single wait far below the time-out of 200 ms. Only a limit on
    // the whole exchange, here three times 0.2 s, can end it.
    auto dripping = [](int fd, const std::atomic<bool>& stopping) {
        FakeEngine::write(fd, "HTTP/1.1 200 OK\r\n\r\n[");
        // The content never ends by itself, so the loop has to watch the flag or the engine could
        // not shut down.
        while (!stopping) {
            FakeEngine::write(fd, " ");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    FakeEngine drip(folder.path("drip.sock"), dripping);
    FakeEngine secondDrip(folder.path("drip2.sock"), dripping); // an engine serves one connection at a time
    auto body = Docker::get(Docker::containersRequest, folder.path("drip.sock"), 0.2);
    // Being cut off is no failure for get(): what arrived so far is returned. It is parse() that
    // refuses it, since the opening bracket is never closed.
    ASSERT_TRUE(body);
    EXPECT_EQ(body->front(), '[');
    EXPECT_EQ(Docker::parse(*body), std::nullopt);
    // Something answered there: not "isn't running", but an answer that could not be read.
    EXPECT_EQ(Docker::read(0.2, {folder.path("drip2.sock")}), Docker::Status::unreadable());
}

TEST(DockerGet, AFloodStopsGrowingAtTheSizeLimit)
{
    testing::TemporaryFolder folder;
    // Six million spaces after the bracket are valid JSON so far, so nothing but the size can stop
    // the reading.
    FakeEngine flood(folder.path("flood.sock"), replying(ok("[" + std::string(6'000'000, ' '))));
    auto body = Docker::get(Docker::containersRequest, folder.path("flood.sock"), 2);
    ASSERT_TRUE(body);
    // The bound allows one receive buffer beyond the limit, as the last read may cross it.
    EXPECT_LE(body->size(), Docker::responseLimit + Docker::receiveBuffer);
    // The slack leaves room for the header, 51 bytes here, in case it counts towards the limit but
    // is not part of the body.
    EXPECT_GE(body->size(), Docker::responseLimit - 100);
    // Cut short, the body is no listing: the engine answered, but not with containers it has none of.
    auto status = Docker::read(2, {folder.path("flood.sock")});
    EXPECT_EQ(status, Docker::Status::unreadable());
}

TEST(DockerGet, AnEngineClosingEarlyCannotEndThisProgram)
{
    testing::TemporaryFolder folder;
    // The handler returns at once without writing, so the client may still be sending when the
    // connection closes.
    FakeEngine closing(folder.path("closing.sock"), [](int, const std::atomic<bool>&) {}, false);
    // Repeated so that some sends meet a closed peer (EPIPE, which would raise SIGPIPE without MSG_NOSIGNAL).
    for (int attempt = 0; attempt < 50; ++attempt)
        EXPECT_EQ(Docker::get(Docker::containersRequest, folder.path("closing.sock"), 1), std::nullopt);
}

TEST(DockerGet, PathsOfMoreThan103BytesAreNeverConnected)
{
    testing::TemporaryFolder folder;
    // Pads the folder's path with letters to an exact number of bytes. The folder itself must be
    // shorter than that, or the unsigned subtraction would wrap around.
    auto pathOf = [&](std::size_t bytes) {
        std::string path = folder.path("");
        return path + std::string(bytes - path.size(), 'p');
    };
    const std::string fits = pathOf(103), tooLong = pathOf(104);
    FakeEngine atLimit(fits, replying(ok("[]")));
    FakeEngine pastLimit(tooLong, replying(ok("[]")));
    ASSERT_TRUE(atLimit.isListening());
    // Shows that the longer path has a working engine behind it, so the refusal below comes from
    // the length check and not from a failed connection.
    ASSERT_TRUE(pastLimit.isListening()); // Linux itself would accept it
    EXPECT_EQ(Docker::get(Docker::containersRequest, fits, 2), "[]");
    EXPECT_EQ(Docker::get(Docker::containersRequest, tooLong, 2), std::nullopt);
    EXPECT_TRUE(pastLimit.requests().empty());
    // A path that is too long is passed over like any other that does not answer, and the next one
    // is tried.
    EXPECT_EQ(Docker::read(2, {tooLong, fits}), Docker::Status::running({}));
}

TEST(DockerGet, OnlyAPlainRequestPathIsEverSent)
{
    testing::TemporaryFolder folder;
    FakeEngine engine(folder.path("e.sock"), replying(ok("[]")));
    // The path is placed in the request line, where a line break would start a new header and a
    // space would end the path early. The other two cases lack the leading slash. All are refused
    // before anything is sent.
    for (const char* path : {"/containers/json\r\nX-Evil: 1", "/a b", "containers", ""})
        EXPECT_EQ(Docker::get(path, folder.path("e.sock"), 1), std::nullopt) << path;
    EXPECT_TRUE(engine.requests().empty());
}

TEST(DockerRead, TriesThePathsInOrderAndTakesTheFirstThatListsItsContainers)
{
    testing::TemporaryFolder folder;
    // A stale socket: the file is there, nothing listens.
    { FakeEngine gone(folder.path("stale.sock"), replying(ok("[]"))); }
    FakeEngine notFound(folder.path("404.sock"), replying("HTTP/1.1 404 Not Found\r\n\r\n"));
    FakeEngine live(folder.path("live.sock"), replying(ok(twoContainers)));
    folder.write("plain-file", "not a socket");

    // Each path before the last fails in its own way: no file, no listener, not a socket, and an
    // answer that is an error. None of them may end the search.
    auto status = Docker::read(1, {folder.path("missing.sock"), folder.path("stale.sock"), folder.path("plain-file"),
                                   folder.path("404.sock"), folder.path("live.sock")});
    ASSERT_TRUE(status.isRunning());
    EXPECT_EQ(status.containers.size(), 2u);
    // One request is enough: the engine is not probed first and then asked again.
    EXPECT_EQ(live.requests().size(), 1u);

    EXPECT_EQ(Docker::read(1, {folder.path("missing.sock"), folder.path("stale.sock")}),
              Docker::Status::notRunning());
    EXPECT_EQ(Docker::read(1, {}), Docker::Status::notRunning());
}

// An engine that answers with anything but a listing is running but unreadable, never "no containers" and
// never "not running"; a socket that accepts and closes without a byte is no engine.
TEST(DockerRead, AnAnswerThatIsNoListingIsUnreadable)
{
    // The counterpart of the table for get(): here the body counts as well, so "hello" is
    // unreadable although its status was 200. Whether a single byte arrived decides between
    // unreadable and not running.
    struct Case {
        const char* what;
        std::string answer;
        Docker::Status status;
    } cases[] = {
        {"an empty listing", ok("[]"), Docker::Status::running({})},
        {"not JSON", ok("hello"), Docker::Status::unreadable()},
        {"an object", ok(R"({"message":"client version 1.12 is too old"})"), Docker::Status::unreadable()},
        {"an array of numbers", ok("[1,2]"), Docker::Status::unreadable()},
        {"an error status", "HTTP/1.1 500 Internal Server Error\r\n\r\n[]", Docker::Status::unreadable()},
        {"no header end", "HTTP/1.1 200 OK\r\n", Docker::Status::unreadable()},
        {"closed without a byte", "", Docker::Status::notRunning()},
    };
    testing::TemporaryFolder folder;
    for (const Case& c : cases) {
        std::string path = folder.path("e.sock");
        ::unlink(path.c_str());
        FakeEngine engine(path, replying(c.answer));
        ASSERT_TRUE(engine.isListening());
        EXPECT_EQ(Docker::read(1, {path}), c.status) << c.what;
    }
    FakeEngine broken(folder.path("broken.sock"), replying(ok("hello")));
    FakeEngine live(folder.path("live.sock"), replying(ok("[]")));
    // An unreadable engine is only the answer when no later path gives a listing; here the second
    // path does.
    EXPECT_EQ(Docker::read(1, {folder.path("broken.sock"), folder.path("live.sock")}), Docker::Status::running({}));
}

// The usual case on Linux: the engine's socket belongs to root and the docker group, and this user is in
// neither. That is neither "not running" nor an engine with nothing to list.
TEST(DockerRead, ASocketThisUserMayNotOpenSaysSo)
{
    testing::TemporaryFolder folder;
    const std::string path = folder.path("locked.sock");
    // A bare listener, no thread: the check below may fork.
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The struct was zeroed and one byte less than its size is copied, so the path stays
    // terminated even when it is cut.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Nobody accepts here, and nobody needs to: connecting is decided by write permission on the
    // socket file. The modes set next close the socket to other users but leave the folder
    // passable, so that the refusal comes from the socket itself.
    ASSERT_EQ(::listen(listener, 4), 0);
    ::chmod(path.c_str(), 0600);
    ::chmod(folder.path().c_str(), 0755);

    // Mode 0 shuts out even the owner of the file, which is enough for an ordinary user but has no
    // effect on root.
    if (::geteuid() != 0) {
        ::chmod(path.c_str(), 0);
        EXPECT_EQ(Docker::read(1, {path}), Docker::Status::noAccess());
    } else {
        // Root may open every socket: ask as nobody, as a member of no engine's group would.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Groups first and the user last, since the right to change groups goes away with
            // root. The second read adds a missing path after the locked one: "no access" must not
            // be overwritten by "not running". The exit code carries all of this to the parent.
            bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(dropped && Docker::read(1, {path}) == Docker::Status::noAccess() &&
                            Docker::read(1, {path, folder.path("missing.sock")}) == Docker::Status::noAccess()
                        ? 0
                        : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ::close(listener);
}

TEST(DockerSocketPaths, TheUsersEngineFirstThenTheMachinesThenTheLinuxPlaces)
{
    EXPECT_EQ(Docker::socketPaths("/home/ann", "/run/user/1000"),
              (std::vector<std::string>{
                  "/home/ann/.docker/run/docker.sock",
                  "/var/run/docker.sock",
                  "/home/ann/.orbstack/run/docker.sock",
                  "/home/ann/.colima/default/docker.sock",
                  "/run/user/1000/docker.sock",
                  "/home/ann/.docker/desktop/docker.sock",
                  "/run/user/1000/podman/podman.sock",
              }));
    // Without a runtime folder the two paths below it are left out, which makes five of the seven.
    EXPECT_EQ(Docker::socketPaths("/home/ann", "").size(), 5u);
}

TEST(DockerParse, ReadsNamesImagesStatesAndPublicPorts)
{
    // Seven entries, of which five survive: the one without an Id and the one whose Id is a number
    // are dropped. An empty name list falls back to the first 12 characters of the Id, and a name
    // that is not a string to the Id "c4". Slashes around a name are removed. Ports given as text,
    // as a fraction or beyond the range are skipped without losing the container.
    const std::string body =
        R"([{"Id":"0123456789abcdef0123","Names":[],"Image":"redis"},)"
        R"({"Id":"c3","Names":["/api/"],"State":"paused","Ports":"none"},)"
        R"({"Id":"c4","Names":[7],"Ports":[{"PublicPort":"80"},{"PublicPort":5.5},{"PublicPort":99999999999}]},)"
        R"({"Names":["/no-id"]},{"Id":5},)"
        R"({"Id":"c5","Names":["/Web"]},{"Id":"c6","Names":["/api"]}])";
    auto parsed = Docker::parse(body);
    ASSERT_TRUE(parsed);
    const std::vector<DockerContainer>& containers = *parsed;
    std::vector<std::string> names;
    for (const DockerContainer& container : containers)
        names.push_back(container.name);
    // Byte order: upper case first; the two "api" keep the engine's order.
    EXPECT_EQ(names, (std::vector<std::string>{"0123456789ab", "Web", "api", "api", "c4"}));
    EXPECT_EQ(containers[0].image, "redis");
    EXPECT_EQ(containers[0].state, "");
    // "c3" and "c6" are both called "api"; the one listed first stays first.
    EXPECT_EQ(containers[2].id, "c3");
    EXPECT_EQ(containers[2].state, "paused");
    EXPECT_TRUE(containers[2].ports.empty());
    EXPECT_TRUE(containers[4].ports.empty());

    // An element that is not an object voids the whole listing, even next to a valid one, whereas
    // an object without a usable Id is merely dropped. No result is distinct from an empty list,
    // which would claim that the engine has no containers. The 300 open brackets check that deep
    // nesting is refused as well.
    const std::vector<std::string> bad{"", "{}", "[1,2]", "[{\"Id\":\"a\"},3]", "null", "[", std::string(300, '[')};
    for (const std::string& body : bad)
        EXPECT_EQ(Docker::parse(body), std::nullopt) << body;
}

} // namespace
} // namespace quorvel
