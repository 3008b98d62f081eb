/*
 * Builds plain in-memory values and reads nothing from the system: group() fills its row by
 * calling process() once per member, so start time and path follow from pid and name alone.
 */
#pragma once
// Small app rows for the table tests: a group of n processes with predictable names, pids and numbers.

#include "QuorvelCore/Model/AppGroup.hpp"

#include <string>

namespace quorvel::testing {

inline ProcessSample process(std::int32_t pid, std::string name, std::optional<double> cpu = std::nullopt)
{
    ProcessSample sample;
    sample.pid = pid;
    sample.startTime = 1'000'000ull * static_cast<std::uint64_t>(pid);
    sample.name = std::move(name);
    sample.uid = 1000;
    sample.cpuOfOneCore = cpu;
    // Dividing by 8 turns 1.0 of one core into a share of 0.125; without a CPU figure both stay
    // unset.
    sample.cpuShare = cpu ? std::optional<double>(*cpu / 8) : std::nullopt;
    sample.footprint = 1u << 20;
    // Uses sample.name, as name has already been moved from.
    sample.path = "/usr/bin/" + sample.name;
    return sample;
}

inline AppGroup group(std::string id, std::string name, int processes, double cpuShare = 0, std::int32_t firstPID = 100)
{
    AppGroup row;
    row.id = std::move(id);
    row.name = std::move(name);
    row.kind = AppGroup::Kind::app;
    row.cpuShare = cpuShare;
    for (int i = 0; i < processes; ++i)
        row.processes.push_back(process(firstPID + i, row.name + " helper " + std::to_string(i + 1), 1.0));
    // A group of zero processes keeps mainPID unset, since front() needs an element.
    if (!row.processes.empty())
        row.mainPID = row.processes.front().pid;
    return row;
}

} // namespace quorvel::testing
