#pragma once
// Busy work that is normal and is shown calmly instead of raising a finding.

#include "QuorvelCore/Model/ProcessKey.hpp"

#include <optional>
#include <set>
#include <string>

namespace quorvel {

struct NormalBusyItem {
    std::string id;
    std::string title;
    // The short note shown after the title.
    std::string trailing;
    std::optional<double> progress;
    // The id of the app row the work belongs to.
    std::string groupID;
    std::optional<std::string> bundlePath;
    std::set<ProcessKey> processes;
    // Uptime-clock seconds at which the busy spell began.
    double since = 0;
    // Summed CPU of the processes, percent of one core.
    double cpuOfOneCore = 0;
    // The name sentences use for the work.
    std::string subject;

    NormalBusyItem() = default;
    // An empty `subject` means "speak of it by its title".
    NormalBusyItem(std::string id, std::string title, std::string trailing, std::optional<double> progress,
                   std::string groupID, std::optional<std::string> bundlePath, std::set<ProcessKey> processes,
                   double since, double cpuOfOneCore, std::string subject)
        : id(std::move(id)), title(std::move(title)), trailing(std::move(trailing)), progress(progress),
          groupID(std::move(groupID)), bundlePath(std::move(bundlePath)), processes(std::move(processes)),
          since(since), cpuOfOneCore(cpuOfOneCore),
          subject(subject.empty() ? this->title : std::move(subject))
    {
    }

    friend bool operator==(const NormalBusyItem&, const NormalBusyItem&) = default;
};

} // namespace quorvel
