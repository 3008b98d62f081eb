/*
 * Turns readings the caller has already taken into two lines of text, keeping no state. Fan speeds
 * share one conversion, so a value with no whole form shows as a word and the line still comes
 * out.
 */
#include "QuorvelHelper/SelfTest.hpp"

#include "QuorvelShared/HelperProtocol.hpp"

#include <cmath>

namespace quorvel::SelfTest {
namespace {

// Whole numbers truncated toward zero; a value with no whole form reads "unreadable".
std::string whole(double value)
{
    // Casting a value outside the range of long long is undefined. The upper bound is 2^63, one
    // past the largest value, so it is refused; -2^63 itself fits and passes.
    if (!std::isfinite(value) || value >= 9.2233720368547758e18 || value < -9.2233720368547758e18)
        return "unreadable";
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

} // namespace

std::string processLine(std::size_t processes, unsigned uid, std::size_t bytes,
                        const std::optional<std::string>& team)
{
    return "QuorvelHelper " + std::string(helperVersion) + ", protocol " + std::to_string(helperProtocolVersion) +
           ": read " + std::to_string(processes) + " processes as uid " + std::to_string(uid) + ", " +
           std::to_string(bytes) + " bytes, team " + team.value_or("none");
}

std::string fanLine(const FanStatusWire& status)
{
    std::string fans;
    for (const FanReading& fan : status.fans) {
        if (!fans.empty())
            fans += ", ";
        fans += "\"#" + std::to_string(fan.index) + " " + whole(fan.rpm) + " rpm (" + whole(fan.min) + "\u2013" +
                whole(fan.max) + "), mode " + (fan.mode ? std::to_string(*fan.mode) : "unreadable") +
                ", target " + (fan.target ? whole(*fan.target) : "unreadable") + "\"";
    }
    std::string unlock = "absent";
    // A key that exists but gave no value stays distinct from one that is absent.
    if (status.hasUnlockKey)
        unlock = "present, value " + (status.unlockValue ? std::to_string(*status.unlockValue) : "unreadable");
    return "fans: [" + fans + "]; unlock key " + unlock + "; " + status.problem.value_or("controllable");
}

} // namespace quorvel::SelfTest
