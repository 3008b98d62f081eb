// The developer command's JSON and one-line forms of a sampler update.
#pragma once

#include "QuorvelCore/Sampling/Sampler.hpp"
#include "QuorvelShared/Json.hpp"

#include <string>

namespace quorvel::devtool {

// Snapshot summary, groups with their processes, verdict and timeline.
json::Value updateJson(const Sampler::Update& update);
// One readable line: time, CPU, memory, processes, completeness, top rows and the verdict.
std::string updateLine(const Sampler::Update& update);

} // namespace quorvel::devtool
