#include "QuorvelCore/Grouping/Grouper.hpp"

#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelCore/Model/KeyOrder.hpp"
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

// Programs that only start other programs: a person's shell, or a command that runs the next one
// (`nice`, `env`, `sudo`). What they start is the program the person asked for, so it gets a row of its
// own instead of joining theirs.
bool startsOtherPrograms(std::string_view name)
{
    static const std::unordered_set<std::string_view> names{
        "sh",    "bash",   "dash",   "zsh",     "fish",  "ksh",     "mksh",   "tcsh",   "csh",
        "nu",    "pwsh",   "env",    "nice",    "ionice", "nohup",  "setsid", "sudo",   "su",
        "doas",  "runuser", "timeout", "stdbuf", "taskset", "chrt",  "xargs",  "time",   "tmux: server",
        "tmux",  "screen", "SCREEN", "login",   "script", "watch",  "flock",  "xterm",  "uxterm"};
    return names.count(name) > 0;
}

} // namespace

// Interpreters run whatever script they are given: a guide entry for the interpreter says nothing about
// whose script it is.
bool Grouper::isInterpreter(std::string_view name)
{
    if (startsOtherPrograms(name))
        return true;
    for (std::string_view stem : {"python", "perl", "ruby", "node", "nodejs", "lua", "php", "java", "gjs", "tclsh"})
        if (name.starts_with(stem) &&
            std::all_of(name.begin() + static_cast<long>(stem.size()), name.end(),
                        [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
            return true;
    return false;
}

size_t Grouper::HomeHash::operator()(const Home& home) const noexcept
{
    std::hash<std::string> text;
    size_t seed = static_cast<size_t>(home.kind) * 0x9E3779B97F4A7C15ull;
    seed ^= text(home.path) + 0x9E3779B9 + (seed << 6) + (seed >> 2);
    seed ^= (home.name ? text(*home.name) : 0x51) + 0x9E3779B9 + (seed << 6) + (seed >> 2);
    return seed;
}

Grouper::Program Grouper::Program::of(const ProcessSample& process)
{
    if (process.path)
        return {process.path, {}};
    return {std::nullopt, process.name};
}

bool Grouper::Program::runs(const ProcessSample& process) const
{
    return path == process.path && (process.path || name == process.name);
}

size_t Grouper::ProgramHash::operator()(const Program& program) const noexcept
{
    std::hash<std::string> text;
    return program.path ? text(*program.path) : text(program.name) ^ 0x51;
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
    auto found = std::lower_bound(known.begin(), known.end(), key,
                                  [](const Known& record, const ProcessKey& k) { return record.key < k; });
    if (found == known.end() || found->key != key || !found->home)
        return std::nullopt;
    return *found->home;
}

size_t Grouper::rememberedHomes() const
{
    return static_cast<size_t>(
        std::count_if(known.begin(), known.end(), [](const Known& record) { return record.home != nullptr; }));
}

size_t Grouper::unmatchedCount() const
{
    return static_cast<size_t>(
        std::count_if(known.begin(), known.end(), [](const Known& record) { return record.unmatched; }));
}

void Grouper::ByPid::fill(const std::vector<ProcessSample>& processes)
{
    items_.clear();
    if (std::is_sorted(processes.begin(), processes.end(),
                       [](const ProcessSample& a, const ProcessSample& b) { return a.pid < b.pid; })) {
        listed_ = &processes;
        items_.shrink_to_fit();
        return;
    }
    listed_ = nullptr;
    items_.reserve(processes.size());
    for (const ProcessSample& process : processes)
        items_.emplace_back(process.pid, &process);
    // A stable sort keeps the later of two equal pids last.
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

const ProcessSample* Grouper::ByPid::find(std::int32_t pid) const
{
    if (listed_) {
        auto after = std::upper_bound(listed_->begin(), listed_->end(), pid,
                                      [](std::int32_t id, const ProcessSample& process) { return id < process.pid; });
        if (after == listed_->begin() || std::prev(after)->pid != pid)
            return nullptr;
        return &*std::prev(after);
    }
    auto after = std::upper_bound(items_.begin(), items_.end(), pid,
                                  [](std::int32_t id, const auto& item) { return id < item.first; });
    if (after == items_.begin() || std::prev(after)->first != pid)
        return nullptr;
    return std::prev(after)->second;
}

Grouper::Known& Grouper::knownOf(const ProcessSample& process)
{
    return known[knownOfPass[static_cast<size_t>(&process - passFirst)]];
}

const Grouper::Known& Grouper::knownOf(const ProcessSample& process) const
{
    return known[knownOfPass[static_cast<size_t>(&process - passFirst)]];
}

// Remembered for every process, with a path or not: a process whose executable link is closed to us (another
// user's) would otherwise be placed again every pass, and its path arriving later is a change of program,
// which places it again.
void Grouper::remember(const ProcessSample& process, const Home& home)
{
    knownOf(process).home = homes.share(home);
}

size_t Grouper::seek(const ProcessKey& key)
{
    return keyorder::seek(known, cursor, key, [](const Known& record) { return record.key; });
}

void Grouper::addNewRecords(const std::vector<ProcessSample>& processes)
{
    // The listed processes without a record, found by walking the listing alongside the records...
    std::vector<const ProcessSample*> added;
    cursor = 0;
    for (const ProcessSample& process : processes) {
        size_t at = seek(process.id());
        if (at == known.size() || known[at].key != process.id())
            added.push_back(&process);
    }
    // ...each made from its first listing and put in its place.
    keyorder::insert(
        known, added, [](const Known& record) { return record.key; },
        [](const ProcessSample* process) { return process->id(); },
        [this](const ProcessSample* process) {
            Known record;
            record.key = process->id();
            record.program = programs.share(Program::of(*process));
            return record;
        });
}

void Grouper::placeThePass(const std::vector<ProcessSample>& processes)
{
    passFirst = processes.data();
    knownOfPass.resize(processes.size());
    cursor = 0;
    for (size_t i = 0; i < processes.size(); ++i)
        knownOfPass[i] = static_cast<std::uint32_t>(seek(processes[i].id()));
}

void Grouper::forgetChangedPrograms(const std::vector<ProcessSample>& processes)
{
    ++pass;
    addNewRecords(processes);
    placeThePass(processes);
    for (const ProcessSample& process : processes) {
        Known& record = knownOf(process);
        record.seen = pass;
        if (record.program->runs(process))
            continue;
        // The process runs another program since it was placed: place it and match it again.
        record.program = programs.share(Program::of(process));
        record.home = nullptr;
        record.unmatched = false;
        if (record.match) {
            record.match = nullptr;
            matchesChanged = true;
        }
    }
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

// Where files cannot tell (Linux keeps nearly every program under /usr), the process's unit, login session
// and user decide, and a guide entry settles it either way: of the system's maker it is the system's work,
// of another maker it is that program's, except for shells and interpreters, which run anyone's work.
std::optional<ProcessOrigin> Grouper::originOf(const ProcessSample& process)
{
    Known& record = knownOf(process);
    if (!record.origin)
        record.origin = rules->originOf(process.pid, process.ppid, process.uid);
    return record.origin;
}

bool Grouper::isSystemLike(const ProcessSample& process)
{
    std::optional<ProcessOrigin> origin = originOf(process);
    if (!origin)
        return process.path ? isSystemPath(*process.path) : (process.uid == 0 || process.pid == 0);
    return isSystemWork(process, *origin);
}

bool Grouper::isSystemWork(const ProcessSample& process, ProcessOrigin origin) const
{
    if (origin == ProcessOrigin::kernel || origin == ProcessOrigin::init)
        return true;
    std::optional<GuideMatch> found =
        guide->match(process.name, process.path, std::optional<std::string>(), std::nullopt, std::nullopt);
    if (found && found->entry.maker == GuideEntry::Maker::apple)
        return true;
    if (found && !isInterpreter(process.name))
        return false;
    switch (origin) {
    case ProcessOrigin::systemService:
        return true;
    case ProcessOrigin::userSession:
        return false;
    default:
        // Nothing recorded (no cgroups, no login session): a daemon of a system user that init started from
        // a system folder is the system's; anything started from a program a person runs is theirs.
        return process.ppid <= 1 && !rules->isLoginUser(process.uid) &&
               (!process.path || isSystemPath(*process.path));
    }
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

Grouper::Home Grouper::resolveHome(const ProcessSample& process, const ResponsibleMap& responsible, int depth)
{
    // 1. The app of the process the system holds responsible for this one.
    if (auto entry = responsible.find(process.pid);
        entry != responsible.end() && entry->second != process.pid) {
        if (const ProcessSample* owner = byPid.find(entry->second)) {
            std::optional<std::string> app = appHolding(*owner);
            if (app && isAppRow(*app))
                return Home::app(*app);
        }
    }
    // 3. No app: a program of the system, or one with no path owned by the superuser or the kernel.
    bool systemLike = isSystemLike(process);
    bool byOrigin = originOf(process).has_value();
    // 2. The app that holds its own executable; a hidden agent app of the system holds only system work.
    if (std::optional<std::string> app = appHolding(process)) {
        if (isAppRow(*app))
            return Home::app(*app);
        if (!byOrigin || systemLike)
            return Home::macOS(subsystem(process));
    }
    auto ownExecutable = [&]() -> Home {
        if (process.path)
            return Home::executable(*process.path, process.name);
        if (byOrigin ? !systemLike : process.uid != 0)
            return Home::executable("", process.name);
        return Home::macOS(std::nullopt);
    };
    // 4. The parent's home.
    if (process.ppid > 1 && depth < parentWalkLimit) {
        if (const ProcessSample* parentEntry = byPid.find(process.ppid)) {
            const ProcessSample& parent = *parentEntry;
            Home parentHome;
            if (const Home* remembered = knownOf(parent).home) {
                parentHome = *remembered;
            } else {
                parentHome = resolveHome(parent, responsible, depth + 1);
                remember(parent, parentHome);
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
                // What a person's shell or a command runner starts is a program of its own.
                if (byOrigin && startsOtherPrograms(parent.name))
                    return ownExecutable();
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
    // A quarter above the table: a machine that starts and ends processes all the time (a build) keeps its
    // caches near its process count instead of letting them double before they are trimmed.
    size_t limit = processes.size() + processes.size() / 4 + 64;
    bool trimRecords = known.size() > limit;
    if (trimRecords) {
        std::erase_if(known, [this](const Known& record) { return record.seen != pass; });
        placeThePass(processes);
        matchesChanged = true;
    }
    // Processes that keep running other programs leave programs, homes and matches behind without ending.
    if (trimRecords || programs.size() > limit || homes.size() > limit || matchPool.size() > limit)
        dropUnusedValues();
}

void Grouper::dropUnusedValues()
{
    std::unordered_set<const Program*> usedPrograms;
    std::unordered_set<const Home*> usedHomes;
    std::unordered_set<const GuideMatch*> usedMatches;
    for (const Known& record : known) {
        usedPrograms.insert(record.program);
        if (record.home)
            usedHomes.insert(record.home);
        if (record.match)
            usedMatches.insert(record.match);
    }
    programs.keepOnly(usedPrograms);
    homes.keepOnly(usedHomes);
    matchPool.keepOnly(usedMatches);
}

// The table holds every record's match, in the records' key order: this pass's processes, and ended ones
// whose records are not trimmed yet.
void Grouper::publishMatches()
{
    if (!matchesChanged)
        return;
    matchesChanged = false;
    size_t count = static_cast<size_t>(
        std::count_if(known.begin(), known.end(), [](const Known& record) { return record.match != nullptr; }));
    std::vector<GuideMatches::Item> items;
    items.reserve(count);
    for (const Known& record : known)
        if (record.match)
            items.push_back({record.key, record.match});
    matches = GuideMatches(std::move(items), matchPool.all());
}

void Grouper::matchGuide(const ProcessSample& member, const Home& home, const BundleInfo* info)
{
    Known& record = knownOf(member);
    if (record.unmatched || record.match)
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
    if (found) {
        record.match = matchPool.share(std::move(*found)).get();
        matchesChanged = true;
    } else {
        record.unmatched = true; // until it runs another program, or its path arrives
    }
}

const GuideMatch* Grouper::matchOf(const ProcessSample& process) const
{
    return knownOf(process).match;
}

std::vector<AppGroup> Grouper::group(const std::vector<ProcessSample>& processes,
                                     const ResponsibleMap& responsible, const std::set<std::string>& promoted)
{
    // 1. Processes by id; a later one replaces an earlier one.
    byPid.fill(processes);

    // 2. Forget what a process knew before it ran another program, and ended processes once the caches have
    // grown well past the table.
    forgetChangedPrograms(processes);
    trimCaches(processes);

    // 3. Homes, in order of first appearance.
    std::vector<std::pair<Home, Members>> byHome;
    std::unordered_map<Home, size_t, HomeHash> homeIndex;
    size_t lastSlot = 0;
    for (const ProcessSample& process : processes) {
        Home resolved;
        const Home* home = nullptr;
        if (const Home* remembered = knownOf(process).home) {
            home = remembered;
        } else {
            resolved = resolveHome(process, responsible, 0);
            remember(process, resolved);
            home = &resolved;
        }
        // Neighbours in the list (a program's workers, a parent's children) often share a home.
        if (byHome.empty() || !(byHome[lastSlot].first == *home)) {
            auto slot = homeIndex.find(*home);
            if (slot == homeIndex.end()) {
                slot = homeIndex.emplace(*home, byHome.size()).first;
                byHome.emplace_back(*home, Members{});
            }
            lastSlot = slot->second;
        }
        byHome[lastSlot].second.push_back(&process);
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
    publishMatches();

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
        // Where origins are known, only the system's own processes can be demoted into the system: a
        // person's app whose first program handed over to a helper (a terminal's server) stays their app.
        bool personal = std::any_of(members.begin(), members.end(), [&](const ProcessSample* member) {
            return originOf(*member).has_value() && !isSystemLike(*member);
        });
        if (!mainRuns && !personal) {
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
