/*
 * Picks out heavy CPU use that is expected and tracks how long it lasts. One pass checks each
 * group's processes against known families, build tools and guide matches, adds up their CPU use
 * and makes items of those that reach a threshold. The detection step then merges these items with
 * the spells remembered from earlier passes: an item is listed once its spell is long enough, and
 * lingers for a while after the work stops. That memory lives in three maps keyed by item id, so
 * passes must reach the same detector in order of rising uptime.
 */
#include "QuorvelCore/Verdict/NormalBusyDetector.hpp"

#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Verdict/NormalBusyFamilies.hpp"

#include <algorithm>

namespace quorvel {

namespace {

struct FamilyUse {
    double cpu = 0;
    std::set<ProcessKey> keys;
};

bool isAppMainProcess(const AppGroup& group, const ProcessSample& process)
{
    return group.kind == AppGroup::Kind::app && group.mainPID && *group.mainPID == process.pid;
}

std::string withoutFinalPeriod(const std::string& text)
{
    if (!text.empty() && text.back() == '.')
        return text.substr(0, text.size() - 1);
    return text;
}

NormalBusyItem guideItem(const GuideEntry& entry, const AppGroup& group, const ProcessKey& key, double cpu)
{
    std::string title = withoutFinalPeriod(entry.headline);
    std::string subject = entry.displayName.empty() ? title : entry.displayName;
    return NormalBusyItem("guide:" + entry.id, title, tr("Stops on its own"), std::nullopt, group.id,
                          group.bundlePath, {key}, 0, cpu, subject);
}

NormalBusyItem buildItem(const AppGroup& group, std::set<ProcessKey> keys, double cpu)
{
    std::string title = trf("%@ is building your project", group.name);
    std::string subject = group.name.empty() ? title : group.name;
    return NormalBusyItem("build:" + group.id, title, tr("Normal for a build"), std::nullopt, group.id,
                          group.bundlePath, std::move(keys), 0, cpu, subject);
}

// The first group whose id is "macos." plus the subsystem, or whose name is the subsystem, lends
// the item its id. Without one the composed id is used and the bundle path stays empty.
NormalBusyItem familyItem(const NormalBusyFamily& family, const FamilyUse& use,
                          const std::vector<AppGroup>& groups)
{
    std::string rowID = "macos." + family.subsystem;
    std::string groupID = rowID;
    for (const AppGroup& group : groups)
        if (group.id == rowID || group.name == family.subsystem) {
            groupID = group.id;
            break;
        }
    std::optional<std::string> bundlePath;
    for (const AppGroup& group : groups)
        if (group.id == groupID) {
            bundlePath = group.bundlePath;
            break;
        }
    return NormalBusyItem(family.id, family.title, family.trailing, std::nullopt, groupID, bundlePath,
                          use.keys, 0, use.cpu, family.title);
}

} // namespace

NormalBusyDetector::ItemMap
NormalBusyDetector::collectBusyItems(const std::vector<AppGroup>& groups,
                                     const GuideMatches& guide) const
{
    const auto& index = NormalBusyFamilies::familyIndex();
    const auto& tools = NormalBusyFamilies::buildTools();
    std::unordered_map<std::string, FamilyUse> familyUse;
    ItemMap items;

    // A row's processes are often many copies of one program: the name is looked up once per run of it.
    const std::string* lastName = nullptr;
    // Points into familyUse; unordered_map keeps its elements in place when it grows, so the
    // pointer survives later insertions.
    FamilyUse* lastFamily = nullptr;
    bool lastIsTool = false;
    for (const AppGroup& group : groups) {
        double buildSum = 0;
        std::set<ProcessKey> buildKeys;
        for (const ProcessSample& process : group.processes) {
            double cpu = process.cpuOfOneCore.value_or(0);
            ProcessKey key = process.id();
            // The previous name may come from another group; the cached result still holds, since
            // it depends on the name alone.
            if (!lastName || *lastName != process.name) {
                lastName = &process.name;
                auto family = index.find(process.name);
                lastFamily = family != index.end() ? &familyUse[family->second->id] : nullptr;
                // A name found among the families is not counted as a build tool as well.
                lastIsTool = !lastFamily && tools.count(process.name);
            }
            if (lastFamily) {
                FamilyUse& use = *lastFamily;
                use.cpu += cpu;
                use.keys.insert(key);
            } else if (lastIsTool) {
                buildSum += cpu;
                buildKeys.insert(key);
            } else if (cpu >= 20 && !isAppMainProcess(group, process)) {
                auto match = guide.find(key);
                if (match == guide.end() || !match->second.entry.busyIsNormal)
                    continue;
                std::string id = "guide:" + match->second.entry.id;
                // Processes that match the same guide entry share one item, even across groups;
                // the group and bundle path come from the first.
                if (auto existing = items.find(id); existing != items.end()) {
                    existing->second.processes.insert(key);
                    existing->second.cpuOfOneCore += cpu;
                } else {
                    items.emplace(id, guideItem(match->second.entry, group, key, cpu));
                }
            }
        }
        // The sum is per app, so tools at 30 and 25 qualify together (55) although neither reaches
        // 50 alone. Groups of other kinds get no build item.
        if (buildSum >= 50 && group.kind == AppGroup::Kind::app)
            items.insert_or_assign("build:" + group.id, buildItem(group, std::move(buildKeys), buildSum));
    }

    for (const NormalBusyFamily& family : NormalBusyFamilies::families()) {
        auto use = familyUse.find(family.id);
        if (use == familyUse.end() || use->second.cpu < family.threshold)
            continue;
        items.insert_or_assign(family.id, familyItem(family, use->second, groups));
    }
    return items;
}

NormalBusyDetector::Result NormalBusyDetector::detect(const std::vector<AppGroup>& groups,
                                                      const GuideMatches& guide,
                                                      double uptime)
{
    ItemMap busy = collectBusyItems(groups, guide);
    Result result;

    for (auto& [id, item] : busy) {
        auto known = since_.find(id);
        // A returning item keeps its old start as long as its spell has not been dropped, so short
        // pauses do not restart the clock.
        double spellStart = known != since_.end() ? known->second : uptime;
        since_[id] = spellStart;
        lastBusy_[id] = uptime;
        item.since = spellStart;
        lastItems_[id] = item;
        // With an enterAfter_ of 10, for instance, a spell begun at 100 is listed from 110 on.
        if (uptime - spellStart >= enterAfter_)
            result.items.push_back(item);
    }

    for (auto it = since_.begin(); it != since_.end();) {
        const std::string& id = it->first;
        if (busy.count(id)) {
            ++it;
            continue;
        }
        auto busyAt = lastBusy_.find(id);
        double last = busyAt != lastBusy_.end() ? busyAt->second : it->second;
        if (uptime - last > leaveAfter_) {
            // id refers to the key inside this since_ node, so that node must be erased last.
            lastBusy_.erase(id);
            lastItems_.erase(id);
            it = since_.erase(it);
            continue;
        }
        // An item no longer busy stays listed with zero CPU until leaveAfter_ has passed, provided
        // its spell is old enough.
        if (uptime - it->second >= enterAfter_) {
            if (auto stored = lastItems_.find(id); stored != lastItems_.end()) {
                NormalBusyItem windingDown = stored->second;
                windingDown.cpuOfOneCore = 0;
                result.items.push_back(std::move(windingDown));
            }
        }
        ++it;
    }

    // Equal starts keep a fixed order by id, so the list does not shuffle between passes.
    std::sort(result.items.begin(), result.items.end(), [](const NormalBusyItem& a, const NormalBusyItem& b) {
        return a.since != b.since ? a.since < b.since : a.id < b.id;
    });

    static const std::string prefix = "macos.";
    // An item of group "macos.Search", for example, promotes "Search".
    for (const NormalBusyItem& item : result.items)
        if (item.groupID.rfind(prefix, 0) == 0)
            result.promoted.insert(item.groupID.substr(prefix.size()));
    return result;
}

} // namespace quorvel
