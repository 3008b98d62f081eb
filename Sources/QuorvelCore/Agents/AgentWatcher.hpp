#pragma once
// The worker behind the agents screen: on a thread of its own it turns the latest sampling pass into agent
// sessions, reading the agents' token logs at most every 30 seconds and their session files on every refresh.

#include "Platform/Dispatch/SerialQueue.hpp"
#include "QuorvelCore/Agents/AgentTokenReader.hpp"
#include "QuorvelCore/Agents/Agents.hpp"
#include "QuorvelCore/Agents/ClaudeFiles.hpp"
#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/Clock/Clock.hpp"

#include <functional>
#include <memory>
#include <string>

namespace quorvel {

class AgentWatcher {
public:
    struct Result {
        std::vector<AgentSession> sessions;
        AgentTokens tokens;
    };

    struct Environment {
        std::string home;
        const Clock* clock = &SystemClock::shared();
        const Calendar* calendar = &LocalCalendar::shared();
        Agents::FolderLookup folder = Agents::workingFolder;
    };

    // How long read token figures stay good before the logs are read again.
    static constexpr double tokenReadInterval = 30;

    // The current user's home folder, the machine's clocks and calendar.
    AgentWatcher();
    explicit AgentWatcher(Environment environment);
    // Waits for a refresh in flight; its `done` still runs.
    ~AgentWatcher();

    // One refresh on the watcher's thread; `done` runs there with the result. Refreshes run one at a time, in
    // the order asked.
    void refresh(Snapshot snapshot, std::function<void(Result)> done);
    // The same, on the calling thread, for tools and tests. Not to be mixed with refresh() from another
    // thread.
    Result refreshNow(const Snapshot& snapshot);
    // Runs `work` on the watcher's thread after what was asked before it; work that calls refreshNow() there
    // keeps the one-at-a-time rule.
    void onThread(std::function<void()> work);

    // The user's home folder: $HOME, else the password database's entry.
    static std::string currentHome();

private:
    Environment environment_;
    AgentTokenReader reader_;
    ClaudeFiles claude_;
    AgentTokens tokens_;
    double lastTokenRead_ = -std::numeric_limits<double>::infinity();
    // Last, so it stops before the state its work uses is destroyed.
    std::unique_ptr<SerialQueue> queue_;
};

} // namespace quorvel
