#pragma once
// Recognises busy work that is normal (indexing, backups, syncing, updates, builds, processes the guide marks
// as busy by nature) so it is shown calmly instead of raised as a problem, and names the system subsystems
// that need a row of their own for it.

#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/GuideMatches.hpp"
#include "QuorvelCore/Model/NormalBusyItem.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvel {

class NormalBusyDetector {
public:
    struct Result {
        // Oldest spell first.
        std::vector<NormalBusyItem> items;
        // Subsystem names (without "macos.") whose rows the listed items belong to.
        std::set<std::string> promoted;
    };

    explicit NormalBusyDetector(double timeScale = 1.0)
        : enterAfter_(10 * timeScale), leaveAfter_(30 * timeScale)
    {
    }

    Result detect(const std::vector<AppGroup>& groups,
                  const GuideMatches& guide, double uptime);

    double enterAfter() const { return enterAfter_; }
    double leaveAfter() const { return leaveAfter_; }

private:
    using ItemMap = std::unordered_map<std::string, NormalBusyItem>;

    ItemMap collectBusyItems(const std::vector<AppGroup>& groups,
                             const GuideMatches& guide) const;

    double enterAfter_;
    double leaveAfter_;
    // Start of each item's current busy spell.
    std::unordered_map<std::string, double> since_;
    // The last pass in which each item was busy.
    std::unordered_map<std::string, double> lastBusy_;
    // Each item as built in its last busy pass.
    std::unordered_map<std::string, NormalBusyItem> lastItems_;
};

} // namespace quorvel
