/*
 * Builds process samples and guide entries with plain default values, and stands in for the bundle
 * lookup with a table that counts its calls. Tests pass these to a Grouper and use rowOf to read
 * back where a pid went.
 */
#pragma once
// Small builders shared by the grouper tests: processes, guide entries and a counting bundle provider.

#include "Platform/Bundles/BundleInfoProviding.hpp"
#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::testing {

inline ProcessSample process(int pid, int ppid, std::optional<std::string> path, double share = 0,
                             std::uint32_t uid = 501)
{
    ProcessSample sample;
    sample.pid = pid;
    sample.ppid = ppid;
    sample.uid = uid;
    // Derived from the pid, so building the same pid twice gives the same process. A test of pid
    // reuse has to change the start time itself.
    sample.startTime = 1'000'000 + static_cast<std::uint64_t>(pid);
    // Must come before the path is moved from below. "/usr/sbin/cron" gives "cron"; a path without
    // a slash is kept whole, because npos + 1 wraps to 0.
    sample.name = path ? path->substr(path->find_last_of('/') + 1) : "proc" + std::to_string(pid);
    sample.path = std::move(path);
    sample.cpuShare = share;
    sample.cpuOfOneCore = share * 8;
    return sample;
}

inline GuideEntry entry(std::string id, std::vector<std::string> names, GuideEntry::Maker maker,
                        std::string belongsTo, SafeToQuit safe = SafeToQuit::yes)
{
    GuideEntry item;
    item.id = std::move(id);
    item.match.names = std::move(names);
    item.displayName = item.id;
    item.belongsTo = std::move(belongsTo);
    item.maker = maker;
    item.headline = item.displayName + " is working.";
    item.whatItDoes = "Does things.";
    item.safeToQuit = safe;
    item.category = "other";
    return item;
}

class FakeBundles final : public BundleInfoProviding {
public:
    std::map<std::string, BundleInfo> apps;
    int asked = 0;

    std::optional<BundleInfo> info(const std::string& bundlePath) override
    {
        // Counts lookups that find nothing too.
        ++asked;
        auto found = apps.find(bundlePath);
        if (found == apps.end())
            return std::nullopt;
        return found->second;
    }
};

// The id of the row that holds the process `pid`, or "" when none does.
inline std::string rowOf(const std::vector<AppGroup>& rows, int pid)
{
    // If a pid is listed more than once, the first row holding it wins.
    for (const AppGroup& row : rows)
        for (const ProcessSample& member : row.processes)
            if (member.pid == pid)
                return row.id;
    return "";
}

} // namespace quorvel::testing
