/*
 * Fills in the reads the Developer screen needs with ones that ask the real machine. Nothing slow
 * runs here: the engine, Homebrew and process reads are stored as functions for the caller to run
 * later.
 */
#include "QuorvelApp/Screens/Developer/DeveloperFacts.hpp"

#include "QuorvelApp/Model/AppModel.hpp"
#include "QuorvelShared/Identifiers.hpp"

namespace quorvel {

namespace {

// The engine gets this long for each wait before the next socket is tried.
constexpr double engineTimeout = 2;

} // namespace

DeveloperFacts DeveloperFacts::machine(const AppModel& model)
{
    DeveloperFacts facts;
    facts.home = model.services().home;
    // An empty home from the services falls back to the system's. If that is unknown too, it stays
    // empty.
    if (facts.home.empty())
        facts.home = Identifiers::homeFolder().value_or("").string();
    facts.docker = [] { return Docker::read(engineTimeout); };
    // Home and reader are captured by value, so the function can run on another thread without
    // touching the model. A missing reader counts as no startup items.
    facts.homebrew = [home = facts.home, readStartup = model.services().readStartupItems](
                         const std::set<std::string>& runningNames) {
        std::vector<StartupItem> startup = readStartup ? readStartup() : std::vector<StartupItem>{};
        return HomebrewInfo::read(HomebrewInfo::prefixes(home), startup, runningNames);
    };
    facts.processes = [] { return DevServers::scanProcesses(); };
    return facts;
}

} // namespace quorvel
