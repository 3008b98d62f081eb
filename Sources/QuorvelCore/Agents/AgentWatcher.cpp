/*
 * Turns process snapshots into agent sessions on a serial queue. A refresh reuses or rereads the
 * token figures, finds the agent processes, then joins both with what Claude Code's files say
 * about each process. The cached figures and their read time have no lock, so calls of
 * refreshNow() must not overlap.
 */
#include "QuorvelCore/Agents/AgentWatcher.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quorvel {

std::string AgentWatcher::currentHome()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with a null `found`, so both are checked. The entry's
    // strings lie in `buffer`; the returned string copies the folder before that goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

AgentWatcher::AgentWatcher() : AgentWatcher(Environment{currentHome()}) {}

AgentWatcher::AgentWatcher(Environment environment)
    : environment_(std::move(environment)), reader_(environment_.home), claude_(environment_.home),
      queue_(std::make_unique<SerialQueue>("app.quorvel.agents", SerialQueue::Priority::utility))
{
}

AgentWatcher::~AgentWatcher()
{
    queue_->shutdown();
}

void AgentWatcher::refresh(Snapshot snapshot, std::function<void(Result)> done)
{
    queue_->async([this, snapshot = std::move(snapshot), done = std::move(done)] {
        Result result = refreshNow(snapshot);
        if (done)
            done(std::move(result));
    });
}

void AgentWatcher::onThread(std::function<void()> work)
{
    queue_->async(std::move(work));
}

AgentWatcher::Result AgentWatcher::refreshNow(const Snapshot& snapshot)
{
    const double now = environment_.clock->now();
    // A clock set back gives a negative gap: the logs wait until 30 s past the last read.
    if (now - lastTokenRead_ >= tokenReadInterval) {
        // The first refresh reads, since lastTokenRead_ starts at minus infinity. After a read at
        // 100 s, a refresh at 129 s reuses the figures and one at 130 s reads again.
        tokens_ = reader_.read(now, *environment_.calendar);
        lastTokenRead_ = now;
    }
    std::vector<AgentProcess> processes = Agents::find(snapshot, environment_.folder);
    Result result;
    result.sessions =
        Agents::sessions(processes, tokens_, environment_.home, now,
                         [this](const AgentProcess& process) { return claude_.state(process.pid); });
    result.tokens = tokens_;
    return result;
}

} // namespace quorvel
