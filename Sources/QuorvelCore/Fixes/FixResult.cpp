#include "QuorvelCore/Fixes/FixResult.hpp"

#include "QuorvelCore/Model/JsonFields.hpp"

namespace quorvel {

json::Value FixResult::toJson() const
{
    // The outcome is stored as text, so the order of the enum is not part of the format.
    return json::Value{{"before", before.toJson()},
                       {"after", after.toJson()},
                       {"outcome", std::string(rawValue(outcome))},
                       {"watchedSeconds", watchedSeconds}};
}

std::optional<FixResult> FixResult::fromJson(const json::Value& value)
{
    JsonFields fields(value);
    auto outcome = fields.required<Outcome>("outcome");
    auto watched = fields.required<long long>("watchedSeconds");
    const json::Value* before = json::member(value, "before");
    const json::Value* after = json::member(value, "after");
    // A missing side and one that fails to decode both end up empty, and the check below rejects
    // them alike.
    std::optional<FixMetrics> beforeMetrics = before ? FixMetrics::fromJson(*before) : std::nullopt;
    std::optional<FixMetrics> afterMetrics = after ? FixMetrics::fromJson(*after) : std::nullopt;
    if (!fields.ok() || !beforeMetrics || !afterMetrics)
        return std::nullopt;
    return FixResult{*beforeMetrics, *afterMetrics, outcome, watched};
}

} // namespace quorvel
