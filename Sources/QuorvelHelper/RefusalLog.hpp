#pragma once
// The helper's lines about connections it refused or closed, at most one a minute for each user: the first
// is written at once, the rest of that minute only counted, and the count written when the minute is over.
// A flood of connections then costs the journal a line a minute, not one a connection.

#include "QuorvelCore/Clock/Clock.hpp"

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <sys/types.h>

namespace quorvel {

class RefusalLog {
public:
    static constexpr double windowSeconds = 60;
    using Sink = std::function<void(const std::string& line)>;

    // `sink` writes one line (without "Quorvel: " and the line end); stderr by default.
    explicit RefusalLog(const Clock& clock = SystemClock::shared(), Sink sink = {});

    // `what` says what happened to a connection of `uid` ("refused a connection: …").
    void report(uid_t uid, const std::string& what);
    // Writes the counts of the minutes that are over; called now and then by the listener.
    void flush();

private:
    struct Window {
        double started = 0;
        int unwritten = 0;
    };
    void writeCount(uid_t uid, const Window& window);

    const Clock& clock_;
    Sink sink_;
    std::mutex lock_;
    std::map<uid_t, Window> windows_;
};

} // namespace quorvel
