// quorvel-agents: the coding agents of this machine as the agents screen sees them.
//
//   quorvel-agents [--home DIR] [--guide FILE]
//
// Takes two sampling passes a second apart (so CPU figures are rates), then prints each agent session with
// its state, processes and today's tokens, today's token totals per agent and hour, and the newest Codex plan
// limits. --home reads the agents' files of another home folder (a fixture, say); the processes are still
// this machine's.

#include "../Support/DeveloperGuide.hpp"
#include "../Support/TerminalText.hpp"
#include "Platform/Bundles/SystemApps.hpp"
#include "QuorvelCore/Agents/AgentWatcher.hpp"
#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/Sampling/Sampler.hpp"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

using namespace quorvel;

namespace {

struct Options {
    // Filled in whenever an Options is made, so the current home stands unless --home overwrites
    // it.
    std::string home = AgentWatcher::currentHome();
    std::string guide;
};

// The flags may come in either order, and a repeated one overwrites the earlier value. A flag that
// ends the command line, such as a lone `--home`, fails the `i + 1 < argc` test and falls to the
// last branch, so it is refused just like an unknown word.
std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--home" && i + 1 < argc)
            options.home = argv[++i];
        else if (argument == "--guide" && i + 1 < argc)
            options.guide = argv[++i];
        else
            return std::nullopt;
    }
    return options;
}

// The second pass of a fresh sampler: the first has no CPU rates yet.
Snapshot sampleTwice(const std::string& guidePath)
{
    std::shared_ptr<const ProcessGuide> guide = devtools::loadDeveloperGuide(guidePath);
    SystemApps apps = SystemApps::load();
    Sampler::Options options;
    options.visibleInterval = 1;
    Sampler sampler(guide, FeatureFlags::shared(), options, apps.bundles, apps.rules);
    // The callback below captures these four locals by reference. They are declared after the
    // sampler and so destroyed before it, which is why stop() has to come before the function
    // returns.
    std::mutex lock;
    std::condition_variable done;
    int passes = 0;
    Snapshot last;
    sampler.setOnUpdate([&](const Sampler::Update& update) {
        std::lock_guard guard(lock);
        // Only the first two updates are stored, the second over the first. A third one that lands
        // between the wake-up and stop() raises the count but leaves `last` alone.
        if (++passes <= 2)
            last = update.snapshot;
        done.notify_all();
    });
    sampler.start();
    {
        // The inner block gives the mutex back before stop(), so a callback that is waiting for it
        // can still finish.
        std::unique_lock guard(lock);
        // The count is also tested before sleeping, so passes that ended before this line are not
        // missed.
        done.wait(guard, [&] { return passes >= 2; });
    }
    sampler.stop();
    std::lock_guard guard(lock);
    return last;
}

std::string stateText(const AgentState& state)
{
    switch (state.kind) {
    case AgentState::Case::waitingForYou:
        // The cast drops any fraction of a second: 1700000000.9 would print as 1700000000.
        return state.since ? "waiting for you since " + std::to_string(static_cast<long long>(*state.since))
                           : "waiting for you";
    case AgentState::Case::working:
        return "working";
    case AgentState::Case::idle:
        return "idle";
    }
    // Reached only by a kind other than the three above, so that each path returns a string.
    return "";
}

void printLimits(const std::optional<CodexLimits>& limits)
{
    if (!limits) {
        std::printf("Codex plan limits: none today\n");
        return;
    }
    std::printf("Codex plan limits (plan %s, as of %.0f):\n",
                devtools::terminalText(limits->plan.value_or("unknown")).c_str(), limits->asOf);
    // The braced list compiles only while both pairs have one type, so both windows must stay the
    // same kind of optional. The loop works on copies of them.
    for (auto [name, window] :
         {std::pair{"primary", limits->primary}, std::pair{"secondary", limits->secondary}}) {
        if (!window)
            continue;
        std::printf("  %s: %.1f %% used of %lld minutes", name, window->usedPercent,
                    static_cast<long long>(window->minutes));
        // The row is still open here, so the reset time joins it when there is one.
        if (window->resetsAt)
            std::printf(", resets at %.0f", *window->resetsAt);
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: quorvel-agents [--home DIR] [--guide FILE]\n");
        return 2;
    }
    Snapshot snapshot = sampleTwice(options->guide);
    // The watcher works from the snapshot, so sampling has to come first. The --home folder goes
    // only to the watcher.
    AgentWatcher watcher(AgentWatcher::Environment{options->home});
    AgentWatcher::Result result = watcher.refreshNow(snapshot);

    std::printf("%zu agent session%s\n", result.sessions.size(), result.sessions.size() == 1 ? "" : "s");
    for (const AgentSession& session : result.sessions) {
        // The escaped strings are temporaries that live until printf returns, so their c_str()
        // pointers must not be kept for later. The row stays open after "pids" for the numbers
        // that follow.
        std::printf("%s · %s · %s\n  folder %s\n  opened in %s · %.1f %% of one core · %llu bytes · pids",
                    agentName(session.kind).c_str(), devtools::terminalText(session.project).c_str(),
                    stateText(session.state).c_str(), devtools::terminalText(session.folder).c_str(),
                    devtools::terminalText(session.openedIn).c_str(), session.cpuOfOneCore,
                    static_cast<unsigned long long>(session.memory));
        for (std::int32_t pid : session.pids)
            std::printf(" %d", pid);
        if (session.tokensToday)
            std::printf(" · %lld tokens today", static_cast<long long>(*session.tokensToday));
        std::printf("\n");
    }
    std::printf("Tokens today: %lld (Claude Code %lld, Codex %lld)\n",
                static_cast<long long>(result.tokens.total()),
                static_cast<long long>(result.tokens.total(AgentKind::claudeCode)),
                static_cast<long long>(result.tokens.total(AgentKind::codex)));
    // Hours are padded to two digits, so hour 9 prints as 09:00.
    for (const auto& [kind, hours] : result.tokens.byHour)
        for (const auto& [hour, count] : hours)
            std::printf("  %s %02d:00 %lld\n", agentName(kind).c_str(), hour, static_cast<long long>(count));
    printLimits(result.tokens.codexLimits);
    return 0;
}
