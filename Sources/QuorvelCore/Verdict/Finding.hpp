#pragma once
// One problem a verdict reports, with its words and its fix.

#include "QuorvelCore/Model/Hashing.hpp"
#include "QuorvelCore/Model/ProcessKey.hpp"
#include "QuorvelCore/Model/SafeToQuit.hpp"
#include "QuorvelCore/Verdict/FixAction.hpp"
#include "QuorvelCore/Verdict/HealthState.hpp"
#include "QuorvelCore/Verdict/RuleID.hpp"

#include <optional>
#include <string>

namespace quorvel {

struct Finding {
    // "cpuCulprit:" + group id for CPU findings, the rule's raw value for the others.
    std::string id;
    RuleID rule = RuleID::cpuCulprit;
    // needsLook or actNow, never allGood.
    HealthState state = HealthState::needsLook;
    std::optional<std::string> groupID;
    std::optional<std::string> groupName;
    std::optional<ProcessKey> process;
    // Uptime-clock seconds at which the condition began.
    double since = 0;
    // Weight when findings are ordered; higher first.
    double score = 0;
    std::string headline;
    std::string detail;
    std::optional<FixAction> action;
    std::optional<std::string> safetyNote;
    std::optional<SafeToQuit> safety;
    // A few words for places with little room.
    std::string shortText;
    // A heat finding that rests on fast fans alone, the machine itself not being hot.
    bool fansOnly = false;

    friend bool operator==(const Finding&, const Finding&) = default;
};

} // namespace quorvel

template <> struct std::hash<quorvel::Finding> {
    std::size_t operator()(const quorvel::Finding& f) const noexcept
    {
        return quorvel::hashing::values(f.id, f.rule, f.state, f.groupID, f.groupName, f.process, f.since,
                                        f.score, f.headline, f.detail, f.action, f.safetyNote, f.safety,
                                        f.shortText, f.fansOnly);
    }
};
