/*
 * Supplies sample data with fixed times, user and wording, so that a test names just the values it
 * is about and can compare whole sentences. Processes go into rows, rows into a snapshot, and
 * `answers` joins the snapshot with a verdict and an optional guide into the object that is asked;
 * `lines` then cuts its reply apart. The functions are inline because several test files include
 * this header.
 */
#pragma once
// Small builders for the answer tests: processes, rows, a snapshot and a verdict.

#include "QuorvelCore/CLI/MacAnswers.hpp"

#include <string>
#include <vector>

namespace quorvel::testing {

inline ProcessSample process(std::int32_t pid, std::string name, double ofOneCore = 0,
                             std::uint64_t memory = 0)
{
    ProcessSample p;
    p.pid = pid;
    // Derived from the pid, so different pids also start at different times: pid 100 gives
    // 5000100.
    p.startTime = 5'000'000ull + static_cast<std::uint64_t>(pid);
    p.uid = 1000;
    p.name = std::move(name);
    p.path = "/usr/bin/" + p.name;
    p.cpuOfOneCore = ofOneCore;
    p.footprint = memory;
    return p;
}

inline AppGroup row(std::string name, double share, std::vector<ProcessSample> processes = {},
                    AppGroup::Kind kind = AppGroup::Kind::app)
{
    AppGroup g;
    // Has to come before the next line, which moves `name` away. Rows of the same name get the
    // same id.
    g.id = "app:/opt/" + name;
    g.name = std::move(name);
    g.kind = kind;
    g.cpuShare = share;
    g.processes = std::move(processes);
    // CPU and memory are added up from the processes, but `share` is taken as given, so a row's
    // share need not agree with its processes. An absent value counts as 0.
    for (const ProcessSample& p : g.processes) {
        g.cpuOfOneCore += p.cpuOfOneCore.value_or(0);
        g.memory += p.footprint.value_or(0);
    }
    // The first process listed becomes the main one, so the order matters to the caller. Rows of
    // another kind, and empty ones, get no main process.
    if (!g.processes.empty() && kind == AppGroup::Kind::app)
        g.mainPID = g.processes.front().pid;
    g.safe = {SafeToQuit::saveFirst, "Save first"};
    g.doing = "Working";
    return g;
}

inline BatterySample battery(double percent, bool onBattery, bool isFull = false,
                             std::optional<int> minutesToEmpty = std::nullopt)
{
    BatterySample b;
    b.percent = percent;
    b.onBattery = onBattery;
    b.isFull = isFull;
    b.minutesToEmpty = minutesToEmpty;
    return b;
}

inline ListeningPort port(int number, std::string program, bool openToNetwork,
                          std::optional<std::string> folder = std::nullopt)
{
    ListeningPort p;
    p.port = number;
    // Keeps the pid apart from the port, so an answer that mixes them up is noticed: port 3000
    // belongs to pid 3001.
    p.pid = number + 1;
    p.processName = std::move(program);
    p.openToNetwork = openToNetwork;
    p.workingFolder = std::move(folder);
    return p;
}

inline Snapshot snapshot(std::vector<AppGroup> apps = {})
{
    Snapshot s;
    s.at = 1'800'000'000;
    s.apps = std::move(apps);
    s.processCount = 0;
    for (const AppGroup& app : s.apps)
        s.processCount += static_cast<int>(app.processes.size());
    s.system.cpu.total = 12.5;
    s.system.memory.total = 16ull << 30;
    s.system.memory.used = 8ull << 30;
    return s;
}

inline SharedVerdict verdict(HealthState state, std::string headline, std::string detail = {})
{
    SharedVerdict v;
    v.pid = 4242;
    v.at = 1'800'000'000;
    v.state = state;
    // Any state other than the first two is worded "Act now".
    v.word = state == HealthState::allGood     ? "All good"
             : state == HealthState::needsLook ? "Needs a look"
                                               : "Act now";
    v.headline = std::move(headline);
    v.detail = std::move(detail);
    return v;
}

// Answers from the app's verdict (fromApp true) or from the pass's own (a calm starting verdict), asked by
// user 1000, whose processes `process` makes.
inline MacAnswers
answers(Snapshot s, std::optional<SharedVerdict> shared = verdict(HealthState::allGood, "Your Mac is fine."),
        std::shared_ptr<const ProcessGuide> guide = nullptr)
{
    MacAnswers made(std::move(s), Verdict::starting(), std::move(shared), std::move(guide));
    made.setUser(1000);
    return made;
}

// Text with n line breaks gives n + 1 entries, so a break at the end adds an empty last entry, and
// empty text gives one empty entry.
inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        result.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return result;
        start = end + 1;
    }
}

} // namespace quorvel::testing
