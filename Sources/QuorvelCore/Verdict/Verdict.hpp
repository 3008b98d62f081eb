#pragma once
// The result of one evaluation. No equality: it is built, shown and handed on.

#include "QuorvelCore/Verdict/Finding.hpp"
#include "QuorvelCore/Verdict/HealthState.hpp"
#include "QuorvelCore/Verdict/VerdictEvent.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct Verdict {
    // The shown state, after the holds; never below the worst finding.
    HealthState state = HealthState::allGood;
    std::string headline;
    std::string detail;
    std::optional<Finding> primary;
    std::vector<Finding> others;
    // Held above all good although no finding remains.
    bool isSettling = false;
    std::vector<VerdictEvent> events;

    // What the app shows before the first evaluation; built once.
    static const Verdict& starting();
};

} // namespace quorvel
