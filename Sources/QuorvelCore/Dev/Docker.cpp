/*
 * Asks a container engine for its containers over a Unix socket, with a small hand-written HTTP
 * exchange. read tries candidate sockets in order; for each, exchange connects, sends one GET and
 * collects the reply until the peer closes or time runs out. responseBody then strips the headers
 * and parse turns the JSON into sorted containers. The first readable list wins; otherwise the
 * status tells the most informative failure met. get runs the same exchange for one given path and
 * socket.
 */
#include "QuorvelCore/Dev/Docker.hpp"

#include "QuorvelShared/Identifiers.hpp"
#include "QuorvelShared/Json.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvel::Docker {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Owns a file descriptor and closes it on every way out of the scope. Copying is deleted because
// two owners would close the same number twice, the second time perhaps another file's.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Whole seconds and microseconds, the fraction kept: a time-out truncated to 0 would mean none at all.
timeval socketTimeout(double seconds)
{
    // Also catches NaN, infinity and negative values, which become 1 ms.
    if (!std::isfinite(seconds) || seconds < 0.001)
        seconds = 0.001;
    // The cap of an hour keeps the casts below, and the later conversion to int milliseconds, in
    // range.
    seconds = std::min(seconds, 3600.0);
    timeval value{};
    value.tv_sec = static_cast<time_t>(seconds);
    // The fraction alone, in microseconds: 2.25 seconds gives tv_sec 2 and tv_usec 250000.
    value.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(value.tv_sec)) * 1e6);
    if (value.tv_sec == 0 && value.tv_usec < 1000)
        value.tv_usec = 1000;
    return value;
}

int milliseconds(timeval value)
{
    return static_cast<int>(value.tv_sec * 1000 + value.tv_usec / 1000);
}

// A request path is our own constant; anything that could end the request line early is refused.
bool isPlainRequestPath(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return false;
    // Spaces, control characters and line breaks fail, and so do bytes from 0x80 up, whether char
    // is signed or not.
    return std::all_of(path.begin(), path.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

// 0 when connected, else the errno of the failure.
int connectTo(int fd, const std::string& path)
{
    // The path must fit sun_path with its terminator; nothing is measured here. exchange refuses
    // longer paths beforehand.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    address.sun_path[path.size()] = '\0';
    int result;
    // A signal handler can interrupt connect; only that case is tried again.
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// Everything the peer sends until it closes, goes quiet for one time-out, the size limit is reached or the
// whole exchange has taken its share of time.
std::string receiveAll(int fd, timeval timeout, SteadyClock::time_point deadline)
{
    std::string response;
    char buffer[receiveBuffer];
    const int waitMs = std::max(1, milliseconds(timeout));
    // The size is tested before each read, so the result can exceed the limit by less than one
    // buffer.
    while (response.size() < responseLimit) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0)
            break;
        pollfd entry{fd, POLLIN, 0};
        // Waits for the shorter of the quiet time and what is left of the whole exchange. With a
        // wait of 500 ms and 120 ms left, poll gets 120, so a peer that trickles bytes cannot
        // stretch the exchange.
        int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(waitMs, left)));
        if (ready < 0 && errno == EINTR)
            continue;
        // 0 means the peer went quiet; what has arrived so far is kept and returned.
        if (ready <= 0)
            break;
        // poll may report a socket ready that then has nothing to read. Without MSG_DONTWAIT recv
        // could block past the deadline; with it, EAGAIN leads back to poll.
        ssize_t received = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (received < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (received <= 0)
            break;
        response.append(buffer, static_cast<std::size_t>(received));
    }
    return response;
}

// The first `count` characters of UTF-8 text (bytes when it is not UTF-8).
std::string firstCharacters(const std::string& text, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t taken = 0; end < text.size() && taken < count; ++taken) {
        ++end;
        // Bytes of the form 10xxxxxx continue the character before them, so a cut never splits
        // one: "é" is two bytes but counts once.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

std::string trimmedSlashes(std::string text)
{
    // Only the ends are trimmed: "/web" becomes "web", "/a/b" becomes "a/b", and text made of
    // slashes alone becomes empty.
    std::size_t first = text.find_first_not_of('/');
    if (first == std::string::npos)
        return "";
    std::size_t last = text.find_last_not_of('/');
    return text.substr(first, last - first + 1);
}

std::optional<std::string> firstName(const json::Value& object)
{
    const json::Value* names = json::member(object, "Names");
    if (!names || !names->is_array() || names->empty())
        return std::nullopt;
    // One entry that is not a string discards the whole list, and the container is then named by
    // its id.
    for (const json::Value& name : *names)
        if (!name.is_string())
            return std::nullopt;
    return json::asString(names->front());
}

std::vector<int> publicPorts(const json::Value& object)
{
    // The set sorts the ports and drops repeats, as when one port is published for both IPv4 and
    // IPv6: 8080, 8080, 5432 becomes 5432, 8080. Entries without a public port are passed over.
    std::set<int> ports;
    const json::Value* list = json::member(object, "Ports");
    if (list && list->is_array())
        for (const json::Value& entry : *list)
            if (auto port = json::integer<int>(entry, "PublicPort"))
                ports.insert(*port);
    return {ports.begin(), ports.end()};
}

std::optional<DockerContainer> container(const json::Value& object)
{
    // The id is the only required field; other missing fields get a fallback or stay empty.
    auto id = json::string(object, "Id");
    if (!id)
        return std::nullopt;
    DockerContainer result;
    result.id = *id;
    // Twelve characters is the short form of an id that Docker's own tools show.
    result.name = trimmedSlashes(firstName(object).value_or(firstCharacters(*id, 12)));
    result.image = json::string(object, "Image").value_or("");
    result.state = json::string(object, "State").value_or("");
    result.ports = publicPorts(object);
    return result;
}

// What one exchange with a socket came to.
struct Exchange {
    enum class Outcome { noEngine, forbidden, answered };
    Outcome outcome = Outcome::noEngine;
    // The whole response, when the engine answered at least one byte.
    std::string response;
};

Exchange exchange(std::string_view requestPath, const std::string& socketPath, double timeoutSeconds)
{
    using Outcome = Exchange::Outcome;
    // A NUL byte inside the path would end it early for the kernel and so name another socket.
    if (socketPath.empty() || socketPath.size() > maximumPathBytes || socketPath.find('\0') != std::string::npos ||
        !isPlainRequestPath(requestPath))
        return {};
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return {};
    const timeval timeout = socketTimeout(timeoutSeconds);
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // The deadline is set before connecting, so time spent on connect and send is taken from what
    // receiveAll has left.
    const auto deadline = SteadyClock::now() + std::chrono::microseconds(static_cast<long long>(
                                                   exchangeTimeouts * (timeout.tv_sec * 1e6 + timeout.tv_usec)));

    // A refused permission is kept apart from other failures, so that read can report missing
    // access instead of a stopped engine.
    if (int error = connectTo(socket.get(), socketPath); error != 0)
        return {error == EACCES || error == EPERM ? Outcome::forbidden : Outcome::noEngine, {}};
    // With HTTP/1.0 the server closes the connection after its reply and does not use chunked
    // encoding. receiveAll relies on the close to see the end, and responseBody on getting the
    // body as plain bytes.
    const std::string request = "GET " + std::string(requestPath) + " HTTP/1.0\r\nHost: docker\r\n\r\n";
    // MSG_NOSIGNAL: an engine that closes early must not end this program with SIGPIPE.
    if (::send(socket.get(), request.data(), request.size(), MSG_NOSIGNAL) <= 0)
        return {};
    std::string response = receiveAll(socket.get(), timeout, deadline);
    if (response.empty())
        return {};
    return {Outcome::answered, std::move(response)};
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::vector<std::string> socketPaths(const std::string& home, const std::string& runtimeFolder)
{
    // The order is the order of preference, since read returns at the first socket that gives a
    // readable list.
    std::vector<std::string> candidates{
        home + "/.docker/run/docker.sock",
        "/var/run/docker.sock",
        home + "/.orbstack/run/docker.sock",
        home + "/.colima/default/docker.sock",
    };
    if (!runtimeFolder.empty())
        candidates.push_back(runtimeFolder + "/docker.sock");
    candidates.push_back(home + "/.docker/desktop/docker.sock");
    if (!runtimeFolder.empty())
        candidates.push_back(runtimeFolder + "/podman/podman.sock");
    std::vector<std::string> paths;
    // Drops later repeats but keeps the order. With runtime folder /var/run, its docker.sock is
    // already in the list and would otherwise be asked twice.
    for (std::string& path : candidates)
        if (std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(std::move(path));
    return paths;
}

std::vector<std::string> socketPaths()
{
    return socketPaths(Identifiers::homeFolder().value_or("").string(), environment("XDG_RUNTIME_DIR"));
}

Status read(double timeoutSeconds, const std::vector<std::string>& paths)
{
    // Holds the best explanation so far and only moves up: not running, then no access, then
    // unreadable.
    Status fallback = Status::notRunning();
    for (const std::string& path : paths) {
        struct stat info{};
        if (::stat(path.c_str(), &info) != 0)
            continue;
        Exchange answer = exchange(containersRequest, path, timeoutSeconds);
        if (answer.outcome == Exchange::Outcome::forbidden) {
            // An earlier unreadable answer says more than a refused socket, so it is not
            // overwritten.
            if (fallback.kind == Status::Kind::notRunning)
                fallback = Status::noAccess();
            continue;
        }
        if (answer.outcome != Exchange::Outcome::answered)
            continue;
        std::optional<std::string> body = responseBody(answer.response);
        std::optional<std::vector<DockerContainer>> containers = body ? parse(*body) : std::nullopt;
        // An empty list also counts as running: the engine answered but has no containers.
        if (containers)
            return Status::running(std::move(*containers));
        // Something answered here, though not with a container list; this replaces either weaker
        // status while later sockets are still tried.
        fallback = Status::unreadable();
    }
    return fallback;
}

Status read(double timeoutSeconds)
{
    return read(timeoutSeconds, socketPaths());
}

std::optional<std::string> get(std::string_view requestPath, const std::string& socketPath, double timeoutSeconds)
{
    Exchange answer = exchange(requestPath, socketPath, timeoutSeconds);
    if (answer.outcome != Exchange::Outcome::answered)
        return std::nullopt;
    return responseBody(answer.response);
}

std::optional<std::string> responseBody(std::string_view response)
{
    std::size_t headerEnd = response.find("\r\n\r\n");
    if (headerEnd == std::string::npos)
        return std::nullopt;
    // The status code of "HTTP/1.1 200 OK" lies within its first 15 bytes.
    std::string statusLine = json::validUtf8(response.substr(0, 15));
    // The space in front keeps digits inside a longer token from matching. Other codes, including
    // other successes such as 204, give no body.
    if (statusLine.find(" 200") == std::string::npos)
        return std::nullopt;
    // Skips the four bytes of the blank line; a reply without content gives an empty string, not
    // an absent one.
    return std::string(response.substr(headerEnd + 4));
}

std::optional<std::vector<DockerContainer>> parse(std::string_view body)
{
    std::vector<DockerContainer> containers;
    auto document = json::parse(body, json::Kind::array);
    if (!document)
        return std::nullopt;
    // An element that is not an object means this is no container list, so everything is refused.
    // An object without an id is merely left out below.
    for (const json::Value& element : *document)
        if (!element.is_object())
            return std::nullopt;
    for (const json::Value& element : *document)
        if (auto found = container(element))
            containers.push_back(std::move(*found));
    // Names compare byte by byte, so capitals come before small letters; containers with equal
    // names keep the engine's order.
    std::stable_sort(containers.begin(), containers.end(),
                     [](const DockerContainer& a, const DockerContainer& b) { return a.name < b.name; });
    return containers;
}

} // namespace quorvel::Docker
