#include "QuorvelCore/Grouping/Grouper.hpp"

#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Signing/TrustReader.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <algorithm>

namespace quorvel {

namespace {

// The last path component without its extension: the name of an app without bundle facts.
std::string folderName(const std::string& path)
{
    return std::string(TextParsing::withoutExtension(TextParsing::lastComponent(path)));
}

bool isSystemPath(const std::string& path)
{
    return TrustReader::isSystemPath(path);
}

} // namespace

size_t Grouper::HomeHash::operator()(const Home& home) const noexcept
{
    std::hash<std::string> text;
    size_t seed = static_cast<size_t>(home.kind) * 0x9E3779B97F4A7C15ull;
    seed ^= text(home.path) + 0x9E3779B9 + (seed << 6) + (seed >> 2);
    seed ^= (home.name ? text(*home.name) : 0x51) + 0x9E3779B9 + (seed << 6) + (seed >> 2);
    return seed;
}

Grouper::Grouper(std::shared_ptr<const ProcessGuide> guide, std::shared_ptr<BundleInfoProviding> bundles,
                 std::shared_ptr<const AppPathRules> rules)
    : guide(guide ? std::move(guide) : ProcessGuide::empty()), bundles(std::move(bundles)),
      rules(rules ? std::move(rules) : std::make_shared<BundleAppRules>())
{
    for (const GuideEntry& entry : this->guide->entries())
        for (const std::string& bundleID : entry.match.bundleIDs)
            safeByBundleID.emplace(bundleID, entry.safeToQuit);
}

std::string Grouper::label(SafeToQuit kind)
{
    switch (kind) {
    case SafeToQuit::yes:
        return tr("Yes");
    case SafeToQuit::saveFirst:
        return tr("Save first");
    case SafeToQuit::restarts:
        return tr("No, it restarts");
    case SafeToQuit::no:
        break;
    }
    return tr("Don't quit");
}

std::optional<Grouper::Home> Grouper::rememberedHome(const ProcessKey& key) const
{
    auto found = homes.find(key);
    if (found == homes.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> Grouper::subsystem(const ProcessSample& process) const
{
    std::optional<GuideMatch> found =
        guide->match(process.name, process.path, std::optional<std::string>(), std::nullopt, std::nullopt);
    if (!found || found->entry.maker != GuideEntry::Maker::apple)
        return std::nullopt;
    const std::string& belongsTo = found->entry.belongsTo;
    if (belongsTo.empty() || belongsTo == "macOS")
        return std::nullopt;
    return belongsTo;
}

std::optional<std::string> Grouper::appHolding(const ProcessSample& process) const
{
    if (!process.path)
        return std::nullopt;
    if (auto app = rules->outermostApp(*process.path))
        return app;
    // Linux apps are also known by the unit they were started in, whatever program runs inside.
    return rules->appOfProcess(process.pid);
}

// An app under a system folder is an app row only when it is a real app, not an agent of the system.
bool Grouper::isAppRow(const std::string& appPath)
{
    if (!isSystemPath(appPath))
        return true;
    std::optional<BundleInfo> info = bundles->info(appPath);
    return info && !info->isAgent;
}

BundleInfo Grouper::appInfo(const std::string& appPath)
{
    if (std::optional<BundleInfo> info = bundles->info(appPath))
        return *info;
    return BundleInfo{folderName(appPath), std::nullopt, std::nullopt, false};
}

Grouper::Home Grouper::resolveHome(const ProcessSample& process, const ByPid& byPid,
                                   const ResponsibleMap& responsible, int depth)
{
    // 1. The app of the process the system holds responsible for this one.
    if (auto entry = responsible.find(process.pid);
        entry != responsible.end() && entry->second != process.pid) {
        if (auto owner = byPid.find(entry->second); owner != byPid.end()) {
            std::optional<std::string> app = appHolding(*owner->second);
            if (app && isAppRow(*app))
                return Home::app(*app);
        }
    }
    // 2. The app that holds its own executable.
    if (std::optional<std::string> app = appHolding(process)) {
        if (isAppRow(*app))
            return Home::app(*app);
        return Home::macOS(subsystem(process));
    }
    // 3. No app: a program of the system, or one with no path owned by the superuser or the kernel.
    bool systemLike = process.path ? isSystemPath(*process.path) : (process.uid == 0 || process.pid == 0);
    auto ownExecutable = [&process]() -> Home {
        if (process.path)
            return Home::executable(*process.path, process.name);
        if (process.uid != 0)
            return Home::executable("", process.name);
        return Home::macOS(std::nullopt);
    };
    // 4. The parent's home.
    if (process.ppid > 1 && depth < parentWalkLimit) {
        auto parentEntry = byPid.find(process.ppid);
        if (parentEntry != byPid.end()) {
            const ProcessSample& parent = *parentEntry->second;
            ProcessKey parentKey = parent.id();
            Home parentHome;
            if (auto known = homes.find(parentKey); known != homes.end()) {
                parentHome = known->second;
            } else {
                parentHome = resolveHome(parent, byPid, responsible, depth + 1);
                if (parent.path || parent.pid == 0)
                    homes.emplace(parentKey, parentHome);
            }
            switch (parentHome.kind) {
            case Home::Case::app:
                return parentHome;
            case Home::Case::macOS:
                if (systemLike)
                    return Home::macOS(subsystem(process));
                return ownExecutable();
            case Home::Case::executable:
                if (systemLike)
                    return Home::macOS(subsystem(process));
                return parentHome;
            }
        }
    }
    if (systemLike)
        return Home::macOS(subsystem(process));
    // 5. A stray executable of its own.
    return ownExecutable();
}

void Grouper::trimCaches(const std::vector<ProcessSample>& processes)
{
    if (homes.size() <= 2 * processes.size() + 64)
        return;
    std::unordered_set<ProcessKey> current;
    current.reserve(processes.size());
    for (const ProcessSample& process : processes)
        current.insert(process.id());
    std::erase_if(homes, [&](const auto& item) { return !current.count(item.first); });
    std::erase_if(matches, [&](const auto& item) { return !current.count(item.first); });
    std::erase_if(unmatched, [&](const ProcessKey& key) { return !current.count(key); });
}

void Grouper::matchGuide(const ProcessSample& member, const Home& home, const BundleInfo* info)
{
    ProcessKey key = member.id();
    if (matches.count(key) || unmatched.count(key))
        return;
    auto ownBundleID = [this, &member]() -> std::optional<std::string> {
        if (!member.path)
            return std::nullopt;
        std::optional<std::string> app = rules->innermostApp(*member.path);
        if (!app)
            return std::nullopt;
        std::optional<BundleInfo> appInfo = bundles->info(*app);
        return appInfo ? appInfo->bundleID : std::nullopt;
    };
    bool isApp = home.kind == Home::Case::app && info;
    std::optional<GuideMatch> found = guide->match(
        member.name, member.path, ProcessGuide::BundleIDProvider(ownBundleID),
        isApp ? info->bundleID : std::nullopt, isApp ? std::optional<std::string>(info->name) : std::nullopt);
    if (found)
        matches.emplace(key, std::move(*found));
    else if (member.path || member.source != ProcessSample::Source::libproc)
        unmatched.insert(key); // a process without its path yet is looked up again next pass
}

const GuideMatch* Grouper::matchOf(const ProcessSample& process) const
{
    auto found = matches.find(process.id());
    return found == matches.end() ? nullptr : &found->second;
}

std::vector<AppGroup> Grouper::group(const std::vector<ProcessSample>& processes,
                                     const ResponsibleMap& responsible, const std::set<std::string>& promoted)
{
    // 1. Processes by id; a later one replaces an earlier one.
    ByPid byPid;
    byPid.reserve(processes.size());
    for (const ProcessSample& process : processes)
        byPid[process.pid] = &process;

    // 2. Forget ended processes once the caches have grown well past the table.
    trimCaches(processes);

    // 3. Homes, in order of first appearance.
    std::vector<std::pair<Home, Members>> byHome;
    std::unordered_map<Home, size_t, HomeHash> homeIndex;
    for (const ProcessSample& process : processes) {
        ProcessKey key = process.id();
        Home home;
        if (auto known = homes.find(key); known != homes.end()) {
            home = known->second;
        } else {
            home = resolveHome(process, byPid, responsible, 0);
            if (process.path || process.pid == 0)
                homes.emplace(key, home);
        }
        auto [slot, inserted] = homeIndex.emplace(home, byHome.size());
        if (inserted)
            byHome.emplace_back(std::move(home), Members{});
        byHome[slot->second].second.push_back(&process);
    }

    // 4. Facts of every app home.
    std::unordered_map<std::string, BundleInfo> infos;
    for (const auto& [home, members] : byHome)
        if (home.kind == Home::Case::app && !infos.count(home.path))
            infos.emplace(home.path, appInfo(home.path));

    // 5. Guide matches, once per process.
    for (const auto& [home, members] : byHome) {
        const BundleInfo* info = home.kind == Home::Case::app ? &infos.at(home.path) : nullptr;
        for (const ProcessSample* member : members)
            matchGuide(*member, home, info);
    }

    // 6. Running apps by name (the first app home of a name wins).
    std::unordered_map<std::string, std::string> appByName;
    for (const auto& [home, members] : byHome)
        if (home.kind == Home::Case::app)
            appByName.emplace(infos.at(home.path).name, home.path);

    // 7. System apps whose main executable is not running are demoted to the subsystem of their name.
    std::unordered_set<std::string> demoted;
    for (const auto& [home, members] : byHome) {
        if (home.kind != Home::Case::app || !isSystemPath(home.path))
            continue;
        const BundleInfo& info = infos.at(home.path);
        std::optional<std::string> mainExecutable = rules->mainExecutable(home.path, info);
        bool mainRuns = std::any_of(members.begin(), members.end(), [&](const ProcessSample* member) {
            if (member->path == mainExecutable)
                return true;
            return member->path && rules->isMainExecutable(*member->path, home.path);
        });
        if (!mainRuns) {
            demoted.insert(home.path);
            appByName.erase(info.name);
        }
    }

    // 8. Merge: demoted apps become subsystems; a subsystem named after a running app joins that app.
    std::vector<std::pair<Home, Members>> merged;
    std::unordered_map<Home, size_t, HomeHash> mergedIndex;
    for (auto& [home, members] : byHome) {
        Home target = home;
        if (home.kind == Home::Case::app && demoted.count(home.path)) {
            target = Home::macOS(infos.at(home.path).name);
        } else if (home.kind == Home::Case::macOS && home.name) {
            if (auto app = appByName.find(*home.name); app != appByName.end())
                target = Home::app(app->second);
        }
        auto [slot, inserted] = mergedIndex.emplace(target, merged.size());
        if (inserted) {
            merged.emplace_back(std::move(target), std::move(members));
        } else {
            Members& into = merged[slot->second].second;
            into.insert(into.end(), members.begin(), members.end());
        }
    }

    // 9. Rows; small subsystems and the system's general work share the catch-all row.
    std::vector<AppGroup> rows;
    rows.reserve(merged.size() + 1);
    Members catchAll;
    for (auto& [home, members] : merged) {
        switch (home.kind) {
        case Home::Case::macOS: {
            double share = 0;
            for (const ProcessSample* member : members)
                share += member->cpuShare.value_or(0);
            if (home.name && (share >= subsystemRowThreshold || promoted.count(*home.name)))
                rows.push_back(subsystemGroup(*home.name, members));
            else
                catchAll.insert(catchAll.end(), members.begin(), members.end());
            break;
        }
        case Home::Case::executable:
            rows.push_back(executableGroup(home.path, home.name.value_or(""), members));
            break;
        case Home::Case::app:
            rows.push_back(appGroup(home.path, infos.at(home.path), members));
            break;
        }
    }
    if (!catchAll.empty())
        rows.push_back(macOSGroup(catchAll));

    // 10. Busiest first; ties by id.
    std::stable_sort(rows.begin(), rows.end(), [](const AppGroup& a, const AppGroup& b) {
        if (a.cpuShare != b.cpuShare)
            return a.cpuShare > b.cpuShare;
        return a.id < b.id;
    });
    return rows;
}

} // namespace quorvel
