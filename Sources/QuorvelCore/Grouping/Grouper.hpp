#pragma once
// Turns the flat process list of one pass into the rows of the apps list. Every process gets a home (an
// app, a named system subsystem, the system's own work in general, or a stray executable of its own);
// processes sharing a home form one row, small subsystems fold into the catch-all row, and rows come out by
// share of the machine's CPU. Homes and guide matches are remembered per process, so after the first pass a
// process costs a few hashed lookups.
//
// Not thread-safe: the sampler calls it on its own queue only.

#include "Platform/Bundles/AppPathRules.hpp"
#include "Platform/Bundles/BundleInfoProviding.hpp"
#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Grouping/GuideMatchPool.hpp"
#include "QuorvelCore/Grouping/ValuePool.hpp"
#include "QuorvelCore/Model/GuideMatches.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvel {

class Grouper final {
public:
    // Where a process belongs. Equal when the same case with equal payloads.
    struct Home {
        enum class Case { app, macOS, executable };
        Case kind = Case::macOS;
        // app: the bundle path; executable: the executable path (may be empty).
        std::string path;
        // macOS: the subsystem, none for the system's own work in general; executable: the process name.
        std::optional<std::string> name;

        static Home app(std::string bundlePath) { return {Case::app, std::move(bundlePath), std::nullopt}; }
        static Home macOS(std::optional<std::string> subsystem)
        {
            return {Case::macOS, {}, std::move(subsystem)};
        }
        static Home executable(std::string path, std::string name)
        {
            return {Case::executable, std::move(path), std::move(name)};
        }

        friend bool operator==(const Home&, const Home&) = default;
    };
    struct HomeHash {
        size_t operator()(const Home& home) const noexcept;
    };

    using ResponsibleMap = std::unordered_map<std::int32_t, std::int32_t>;

    // The summed share of the machine from which a subsystem gets a row of its own.
    static constexpr double subsystemRowThreshold = 2.0;
    // How far the walk up through parents goes.
    static constexpr int parentWalkLimit = 16;

    // `rules` decide which app holds a path; the literal bundle rules when none is given.
    Grouper(std::shared_ptr<const ProcessGuide> guide, std::shared_ptr<BundleInfoProviding> bundles,
            std::shared_ptr<const AppPathRules> rules = nullptr);

    // The rows of one pass, in display order. `responsible` maps a process id to the process the system holds
    // responsible for it; `promoted` names subsystems that get a row whatever their share.
    std::vector<AppGroup> group(const std::vector<ProcessSample>& processes,
                                const ResponsibleMap& responsible, const std::set<std::string>& promoted);

    // Guide matches of this pass's processes, and of ended ones not yet trimmed.
    const GuideMatches& guideMatches() const { return matches; }

    // The short label of a safe-to-quit answer.
    static std::string label(SafeToQuit kind);
    // Whether a process of this name runs whatever script or command it is given (python3.11, node, bash).
    static bool isInterpreter(std::string_view name);

    // The remembered home of a process, for inspection.
    std::optional<Home> rememberedHome(const ProcessKey& key) const;
    size_t rememberedHomes() const;
    size_t unmatchedCount() const;

private:
    // Members point into the pass's process list; rows copy them once, in their final order.
    using Members = std::vector<const ProcessSample*>;

    // The program a process was placed and matched as (its path, else its name): a process that runs another
    // program since (exec) is placed and matched again.
    struct Program {
        std::optional<std::string> path;
        // Only for a process without a path: with one, the path alone tells programs apart.
        std::string name;

        static Program of(const ProcessSample& process);
        bool runs(const ProcessSample& process) const;
        friend bool operator==(const Program&, const Program&) = default;
    };
    struct ProgramHash {
        size_t operator()(const Program& program) const noexcept;
    };
    // What is remembered of one process between passes, in one record so a pass finds it with one lookup.
    // Compact (memory per process at thousands of processes): program, home and match point into pools
    // shared by every process of one program, home or match, and the small fields sit together.
    struct Known {
        ProcessKey key;
        const Program* program = nullptr;
        // Null until the process is placed; placed again when it runs another program.
        const Home* home = nullptr;
        // The guide entry the process matched, once matched.
        const GuideMatch* match = nullptr;
        // The pass that last listed the process.
        std::uint32_t seen = 0;
        // Read from the machine, once per process (kept when the process runs another program).
        std::optional<ProcessOrigin> origin;
        // The guide had no entry; not asked again until the process runs another program.
        bool unmatched = false;
    };
    // The pass's processes by id; of two processes with one id the later one counts. Valid while the pass's
    // list lives.
    class ByPid {
    public:
        void fill(const std::vector<ProcessSample>& processes);
        const ProcessSample* find(std::int32_t pid) const;

    private:
        // The list itself when it is in pid order, as the process table lists (no copy per process at
        // thousands of processes); else `items_`, its ids and places sorted by pid.
        const std::vector<ProcessSample>* listed_ = nullptr;
        std::vector<std::pair<std::int32_t, const ProcessSample*>> items_;
    };

    std::shared_ptr<const ProcessGuide> guide;
    std::shared_ptr<BundleInfoProviding> bundles;
    std::shared_ptr<const AppPathRules> rules;
    // The records in key order: 48 bytes a process, without a hash map's node and bucket. A pass finds them
    // by walking its listing (in pid order) alongside.
    std::vector<Known> known;
    // The distinct programs and homes the records point to.
    ValuePool<Program, ProgramHash> programs;
    ValuePool<Home, HomeHash> homes;
    // The place in `known` of each process of the pass, by its place in the pass's list.
    std::vector<std::uint32_t> knownOfPass;
    const ProcessSample* passFirst = nullptr;
    // Where the last search in `known` ended: the next one in listing order starts there.
    size_t cursor = 0;
    // 32 bits, like a record's `seen`: they wrap after 136 years of passes a second.
    std::uint32_t pass = 0;
    // The records' matches as a table, built again after a pass that changed any.
    GuideMatches matches;
    bool matchesChanged = false;
    // The distinct matches the records point to.
    GuideMatchPool matchPool;
    ByPid byPid;
    // The first guide entry that lists each bundle identifier (the guide never changes).
    std::unordered_map<std::string, SafeToQuit> safeByBundleID;

    Home resolveHome(const ProcessSample& process, const ResponsibleMap& responsible, int depth);
    std::optional<std::string> subsystem(const ProcessSample& process) const;
    std::optional<ProcessOrigin> originOf(const ProcessSample& process);
    bool isSystemLike(const ProcessSample& process);
    bool isSystemWork(const ProcessSample& process, ProcessOrigin origin) const;
    // The record of a process of the pass (one of `processes`, not a copy).
    Known& knownOf(const ProcessSample& process);
    const Known& knownOf(const ProcessSample& process) const;
    // The place of `key` in `known`, or of the first record after it.
    size_t seek(const ProcessKey& key);
    void addNewRecords(const std::vector<ProcessSample>& processes);
    void placeThePass(const std::vector<ProcessSample>& processes);
    void forgetChangedPrograms(const std::vector<ProcessSample>& processes);
    void remember(const ProcessSample& process, const Home& home);
    std::optional<std::string> appHolding(const ProcessSample& process) const;
    bool isAppRow(const std::string& appPath);
    BundleInfo appInfo(const std::string& appPath);
    void trimCaches(const std::vector<ProcessSample>& processes);
    void dropUnusedValues();
    void publishMatches();
    void matchGuide(const ProcessSample& member, const Home& home, const BundleInfo* info);
    // The match of a process of the pass (one of `processes`, not a copy).
    const GuideMatch* matchOf(const ProcessSample& process) const;

    // Row builders.
    AppGroup appGroup(const std::string& path, const BundleInfo& info, const Members& members) const;
    AppGroup subsystemGroup(const std::string& name, const Members& members) const;
    AppGroup executableGroup(const std::string& path, const std::string& name, const Members& members) const;
    AppGroup macOSGroup(const Members& members) const;
    static AppGroup startingRow(std::string id, std::string name, AppGroup::Kind kind);
    // Copies the members into the row, busiest first, and sums their use; gives them back in the row's order.
    static Members fill(AppGroup& row, const Members& members);
    void describe(AppGroup& row, const Members& ordered) const;
};

} // namespace quorvel
