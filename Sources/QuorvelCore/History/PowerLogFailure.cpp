/*
 * Gives each failure kind a fixed text, with the hours added for a log that is too short.
 */
#include "QuorvelCore/History/PowerLogFailure.hpp"

#include <cstdio>

namespace quorvel {

std::string PowerLogFailure::description() const
{
    switch (kind) {
    case Kind::tooLittle: {
        char text[64];
        // %g drops trailing zeros, so 24.0 prints as 24.
        std::snprintf(text, sizeof text, "tooLittle(hours: %g)", hours);
        return text;
    }
    case Kind::flagOff:
        return "flagOff";
    case Kind::unreadable:
        return "unreadable";
    case Kind::tableMissing:
        return "tableMissing";
    case Kind::columnsMissing:
        return "columnsMissing";
    }
    // Reached only by a value outside the enumeration.
    return "unreadable";
}

} // namespace quorvel
