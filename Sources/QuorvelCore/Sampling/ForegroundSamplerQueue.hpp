#pragma once
// The sampler queue for a tool whose caller waits for every answer (the companion tool): at normal priority,
// since on a loaded machine a lowered thread may take seconds for one pass.

#include "QuorvelCore/Sampling/SamplerQueue.hpp"

#include <memory>

namespace quorvel {

std::unique_ptr<SamplerQueue> makeForegroundSamplerQueue();

} // namespace quorvel
