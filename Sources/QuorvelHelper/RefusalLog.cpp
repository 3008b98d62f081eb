/*
 * Keeps one window per user id in a map, each opened by a line written at once. Both public
 * methods hold the lock while the sink runs, so a sink must not call back into the same log.
 */
#include "QuorvelHelper/RefusalLog.hpp"

#include <cstdio>

namespace quorvel {

RefusalLog::RefusalLog(const Clock& clock, Sink sink) : clock_(clock), sink_(std::move(sink))
{
    if (!sink_)
        sink_ = [](const std::string& line) { std::fprintf(stderr, "Quorvel: %s\n", line.c_str()); };
}

void RefusalLog::writeCount(uid_t uid, const Window& window)
{
    if (window.unwritten > 0)
        sink_("and " + std::to_string(window.unwritten) + " more about connections of uid " +
              std::to_string(uid) + " in the minute after that");
}

void RefusalLog::report(uid_t uid, const std::string& what)
{
    std::lock_guard guard(lock_);
    const double now = clock_.uptime();
    auto found = windows_.find(uid);
    // For a window started at 100, a report at 159 is only counted; one at 160 writes the old
    // count, if any, and opens a new window.
    if (found != windows_.end() && now - found->second.started < windowSeconds) {
        ++found->second.unwritten;
        return;
    }
    if (found != windows_.end())
        writeCount(uid, found->second);
    windows_[uid] = Window{now, 0};
    sink_(what + " (uid " + std::to_string(uid) + ")");
}

void RefusalLog::flush()
{
    std::lock_guard guard(lock_);
    const double now = clock_.uptime();
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (now - it->second.started < windowSeconds) {
            ++it;
            continue;
        }
        writeCount(it->first, it->second);
        it = windows_.erase(it);
    }
}

} // namespace quorvel
