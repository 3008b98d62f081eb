#pragma once
// Whether a container engine runs and which containers it has, asked over its Unix socket with one plain
// HTTP/1.0 request and no command run. The engine is another program: its answer is outside input, read to a
// bounded size within a bounded time, and only the listing request is ever sent.

#include "QuorvelCore/Dev/DockerContainer.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::Docker {

// The one request sent to an engine: all containers, stopped ones too.
constexpr std::string_view containersRequest = "/containers/json?all=1";
// Longest socket path tried, in bytes: the path field of the other system's socket address holds 104 bytes
// with the terminating NUL. Linux's holds 108; the shorter limit keeps both agreeing on which paths work.
constexpr std::size_t maximumPathBytes = 103;
// A response stops growing once it holds this many bytes (it may pass it by one receive buffer).
constexpr std::size_t responseLimit = 4'000'000;
constexpr std::size_t receiveBuffer = 16'384;
// However steadily a peer drips bytes, one exchange ends this many time-outs after it began.
constexpr double exchangeTimeouts = 3;

struct Status {
    // running: an engine listed its containers. noAccess: an engine's socket is there but this user may not
    // open it (on Linux, not in the docker group). unreadable: an engine answered, but not with a listing
    // (an error status, text that is not one, an answer cut off at the size or time bound).
    enum class Kind { running, notRunning, noAccess, unreadable };
    Kind kind = Kind::notRunning;
    // An engine answered: its containers sorted by name, possibly none.
    std::vector<DockerContainer> containers;

    static Status running(std::vector<DockerContainer> containers) { return {Kind::running, std::move(containers)}; }
    static Status notRunning() { return {}; }
    static Status noAccess() { return {Kind::noAccess, {}}; }
    static Status unreadable() { return {Kind::unreadable, {}}; }
    bool isRunning() const { return kind == Kind::running; }

    friend bool operator==(const Status&, const Status&) = default;
};

// The sockets to try, in order: the user's engine, the machine's, two other engines' places in the home
// folder, then the Linux places (the rootless engine's and podman's in the runtime folder, the desktop
// engine's). An empty runtime folder leaves its paths out; a path is listed once.
std::vector<std::string> socketPaths(const std::string& home, const std::string& runtimeFolder);
// The same for this user: the home folder and $XDG_RUNTIME_DIR.
std::vector<std::string> socketPaths();

// The first engine at `paths` that lists its containers. Else, of the others, an engine that answered
// something unreadable, else a socket this user may not open, else notRunning. A path with no file is skipped
// without connecting, and so is a socket nothing listens on or that closes without a byte. Blocks: never on
// the main thread.
Status read(double timeoutSeconds, const std::vector<std::string>& paths);
Status read(double timeoutSeconds);

// The body of a 200 answer to "GET <requestPath>" at `socketPath`, absent on any failure. Each wait (connect,
// send, every receive) lasts at most `timeoutSeconds` (1 ms at least), the whole exchange at most
// exchangeTimeouts of them.
std::optional<std::string> get(std::string_view requestPath, const std::string& socketPath, double timeoutSeconds);

// The body of a whole response, unchanged, when it has a header end and a 200 status; else absent.
std::optional<std::string> responseBody(std::string_view response);

// The containers of a listing body, sorted by name (byte order); absent when the body is not a JSON array of
// objects.
std::optional<std::vector<DockerContainer>> parse(std::string_view body);

} // namespace quorvel::Docker
