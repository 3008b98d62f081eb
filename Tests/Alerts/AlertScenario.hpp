#pragma once
// Test scaffolding for the alert engine: builders for processes, rows, findings and snapshots on a fake
// clock, and a replay that runs passes through one engine and collects what it raised, with the uptime.

#include "QuorvelCore/Alerts/AlertEngine.hpp"
#include "QuorvelCore/Clock/Clock.hpp"

#include <functional>
#include <string>
#include <vector>

namespace quorvel::testing {

inline ProcessSample proc(std::int32_t pid, std::string name, std::optional<double> ofOneCore,
                          std::optional<std::string> path = std::nullopt)
{
    ProcessSample p;
    p.pid = pid;
    p.startTime = 5'000'000ull + static_cast<std::uint64_t>(pid);
    p.name = std::move(name);
    p.path = std::move(path);
    p.cpuOfOneCore = ofOneCore;
    return p;
}

inline AppGroup app(std::string id, std::string name, std::vector<ProcessSample> processes,
                    AppGroup::Kind kind = AppGroup::Kind::app)
{
    AppGroup g;
    g.id = std::move(id);
    g.name = std::move(name);
    g.kind = kind;
    g.bundlePath = "/usr/share/applications/" + g.name + ".desktop";
    g.processes = std::move(processes);
    for (const ProcessSample& p : g.processes)
        g.cpuOfOneCore += p.cpuOfOneCore.value_or(0);
    g.cpuShare = g.cpuOfOneCore / 8;
    if (!g.processes.empty())
        g.mainPID = g.processes.front().pid;
    return g;
}

inline Finding cpuFinding(const AppGroup& group, std::string shortText, std::string actionTitle)
{
    Finding f;
    f.id = "cpuCulprit:" + group.id;
    f.rule = RuleID::cpuCulprit;
    f.groupID = group.id;
    f.groupName = group.name;
    f.shortText = std::move(shortText);
    f.action = FixAction{FixAction::QuitApp{group.id, group.mainPID.value_or(0)}, std::move(actionTitle), {}};
    return f;
}

inline Verdict verdict(HealthState state, std::optional<Finding> primary = std::nullopt,
                       std::string headline = "All good.")
{
    Verdict v;
    v.state = state;
    v.headline = std::move(headline);
    v.detail = "Nothing needs you.";
    v.primary = std::move(primary);
    return v;
}

// A machine whose passes take their times from a fake clock.
struct Machine {
    FakeClock clock{0.0, 1'800'000'000.0};
    // Calm by default: normal memory, no temperature, no battery, no disk sample.
    Snapshot snapshot(std::vector<AppGroup> apps = {}) const
    {
        Snapshot s;
        s.uptime = clock.uptime();
        s.at = clock.now();
        s.apps = std::move(apps);
        return s;
    }
};

struct Raised {
    double uptime;
    AlertEvent event;
};

// Passes every `period` seconds for `seconds` seconds (the first one `period` from now); each pass is built
// by `make` from the machine and judged by `judge` (all good when none).
inline std::vector<Raised> replay(AlertEngine& engine, Machine& machine, double seconds, double period,
                                  const std::function<Snapshot(const Machine&)>& make,
                                  const std::function<Verdict(const Snapshot&)>& judge = {})
{
    std::vector<Raised> raised;
    for (double passed = 0; passed + period <= seconds + 1e-9; passed += period) {
        machine.clock.advance(period);
        Snapshot s = make(machine);
        Verdict v = judge ? judge(s) : verdict(HealthState::allGood);
        for (AlertEvent& event : engine.evaluate(s, v))
            raised.push_back({s.uptime, std::move(event)});
    }
    return raised;
}

inline std::vector<AlertRule> onlyRule(AlertRule rule)
{
    return {rule};
}

} // namespace quorvel::testing
