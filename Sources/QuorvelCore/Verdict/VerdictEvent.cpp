/*
 * Builds one history event around a fresh random id, so events made from identical arguments still
 * get ids of their own.
 */
#include "QuorvelCore/Verdict/VerdictEvent.hpp"

namespace quorvel {

VerdictEvent VerdictEvent::make(double at, Kind kind, std::optional<std::string> groupID,
                                std::optional<std::string> bundlePath, std::string title, std::string detail,
                                std::optional<double> normalDuration, std::optional<std::string> findingID)
{
    // The values are positional and follow the struct's declaration order; title and detail are
    // both strings, so swapping them would compile unnoticed.
    return VerdictEvent{Uuid::random(),
                        at,
                        kind,
                        std::move(groupID),
                        std::move(bundlePath),
                        std::move(title),
                        std::move(detail),
                        normalDuration,
                        std::move(findingID)};
}

} // namespace quorvel
