#pragma once
// One open connection to the privileged helper. Requests go out as frames; each reply comes back on the
// link's own reader thread and is handed to the request's completion, which runs at most once: with the
// reply, or with nothing when the connection fails (then, or later, before any reply came).

#include "QuorvelShared/HelperProtocol.hpp"

#include <functional>
#include <optional>

namespace quorvel {

class HelperConnection {
public:
    using Completion = std::function<void(std::optional<HelperReply>)>;

    virtual ~HelperConnection() = default;
    // Sends `request` with a fresh id (the link numbers its requests); `done` may run on any thread.
    virtual void send(HelperRequest request, Completion done) = 0;
    // Sends and waits at most `timeoutSeconds` for the reply; nothing on a failure or when time runs out.
    virtual std::optional<HelperReply> sendAndWait(HelperRequest request, double timeoutSeconds) = 0;
    // Closes the connection; requests still waiting complete with nothing.
    virtual void invalidate() = 0;
};

} // namespace quorvel
