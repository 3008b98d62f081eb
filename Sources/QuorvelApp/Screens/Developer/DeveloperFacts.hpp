#pragma once
// What the Developer screen reads from the machine besides the snapshot: the container engine, the Homebrew
// summary, and a fresh process table when a stop is confirmed. Blocking reads run off the main thread; tests
// give fakes.

#include "QuorvelCore/Dev/DevServers.hpp"
#include "QuorvelCore/Dev/Docker.hpp"
#include "QuorvelCore/Dev/HomebrewInfo.hpp"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

class AppModel;

struct DeveloperFacts {
    // The user's home folder: servers are found inside it.
    std::string home;
    // Blocking: the engine's answer within its time-out.
    std::function<Docker::Status()> docker;
    // Blocking: the startup items and the Homebrew folders, with the names of the running processes.
    std::function<std::optional<HomebrewInfo>(const std::set<std::string>& runningNames)> homebrew;
    // Every process running now.
    std::function<std::vector<DevServers::ProcessLink>()> processes;

    // This machine, through the model's services: its home folder and startup-item reader.
    static DeveloperFacts machine(const AppModel& model);
};

} // namespace quorvel
