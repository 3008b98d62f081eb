#pragma once
// Test scaffolding for the verdict engine: small builders for processes, rows and snapshots, and a runner
// that replays a list of passes through one engine and checks state, headline, settling and events at each.

#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Verdict/VerdictEngine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace quorvel::testing {

inline ProcessSample proc(std::int32_t pid, std::string name, double ofOneCore, double share = -1)
{
    ProcessSample p;
    p.pid = pid;
    p.startTime = 1'000'000ull + static_cast<std::uint64_t>(pid);
    p.name = std::move(name);
    p.cpuOfOneCore = ofOneCore;
    p.cpuShare = share < 0 ? ofOneCore / 8 : share;
    return p;
}

inline AppGroup app(std::string id, std::string name, std::vector<ProcessSample> processes,
                    AppGroup::Kind kind = AppGroup::Kind::app)
{
    AppGroup g;
    g.id = std::move(id);
    g.name = std::move(name);
    g.kind = kind;
    g.processes = std::move(processes);
    for (const ProcessSample& p : g.processes) {
        g.cpuShare += p.cpuShare.value_or(0);
        g.cpuOfOneCore += p.cpuOfOneCore.value_or(0);
    }
    if (!g.processes.empty() && kind == AppGroup::Kind::app)
        g.mainPID = g.processes.front().pid;
    return g;
}

// A calm machine at `uptime`: 5 % CPU, normal memory, no temperature, a roomy disk, full completeness.
inline Snapshot calm(double uptime)
{
    Snapshot s;
    s.uptime = uptime;
    s.at = 1'800'000'000 + uptime;
    s.completeness = Completeness::full;
    s.system.cpu.total = 5;
    s.system.coreCount = 8;
    s.system.memory.pressure = MemoryPressure::normal;
    s.system.disk = DiskSample{500'000'000'000ull, 200'000'000'000ull};
    return s;
}

struct Expect {
    HealthState state = HealthState::allGood;
    std::string headline; // empty: not checked
    bool settling = false;
    std::vector<VerdictEvent::Kind> events; // in the order the engine gives them
};

struct Step {
    Snapshot snapshot;
    std::optional<Expect> expect; // none: only replayed
};

// Passes every `period` seconds from `from` to `to` (inclusive), each built by `make(uptime)`.
inline std::vector<Step> every(double from, double to, double period,
                               const std::function<Snapshot(double)>& make,
                               std::optional<Expect> expectAtEnd = std::nullopt)
{
    std::vector<Step> steps;
    for (double t = from; t <= to + 1e-9; t += period)
        steps.push_back({make(t), std::nullopt});
    if (!steps.empty())
        steps.back().expect = std::move(expectAtEnd);
    return steps;
}

inline std::vector<Step> then(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Replays `steps` through `engine`, checking each step that carries an expectation; returns every verdict.
inline std::vector<Verdict> replay(VerdictEngine& engine, const std::vector<Step>& steps)
{
    std::vector<Verdict> verdicts;
    for (const Step& step : steps) {
        verdicts.push_back(engine.evaluate(step.snapshot));
        if (!step.expect)
            continue;
        const Verdict& v = verdicts.back();
        const Expect& e = *step.expect;
        SCOPED_TRACE("at uptime " + std::to_string(step.snapshot.uptime));
        EXPECT_EQ(v.state, e.state);
        if (!e.headline.empty()) {
            EXPECT_EQ(v.headline, e.headline);
        }
        EXPECT_EQ(v.isSettling, e.settling);
        std::vector<VerdictEvent::Kind> kinds;
        for (const VerdictEvent& event : v.events)
            kinds.push_back(event.kind);
        EXPECT_EQ(kinds, e.events);
    }
    return verdicts;
}

// All events of a replay, in order.
inline std::vector<VerdictEvent> allEvents(const std::vector<Verdict>& verdicts)
{
    std::vector<VerdictEvent> events;
    for (const Verdict& v : verdicts)
        events.insert(events.end(), v.events.begin(), v.events.end());
    return events;
}

} // namespace quorvel::testing
