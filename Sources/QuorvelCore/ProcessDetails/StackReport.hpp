#pragma once
// A short report of what every thread of a process is doing, taken over a few seconds: each thread's state
// and the kernel function it waits in (wchan) are read many times and counted, and the kernel stack is added
// where it can be read. It stands in for a call-tree sample, which needs the right to trace the process.

#include "QuorvelCore/Model/ProcessKey.hpp"

#include <filesystem>
#include <string>

namespace quorvel::StackReport {

struct Options {
    double seconds = 3;
    double interval = 0.01;
    std::filesystem::path procRoot = "/proc";
};

// The report of process `key`; absent when the process is gone or is another one by now.
std::optional<std::string> take(const ProcessKey& key, const Options& options = {});

} // namespace quorvel::StackReport
