/*
 * Starts at most one fan mode from the launch arguments, trying the fixed hold, then the curve,
 * then the timed script. ran_ is set only when one starts, so a call made before the helper is
 * running leaves the next call free to try again.
 */
#include "QuorvelApp/Helper/FanDiagnostic.hpp"

#include <cstdlib>

namespace quorvel {

std::optional<std::string> FanDiagnostic::argument(std::string_view key) const
{
    auto found = env_.launchArguments.find(key);
    return found == env_.launchArguments.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void FanDiagnostic::runIfAsked()
{
    if (ran_)
        return;
    // The order guards the calls: an unset function or a null helper ends the test before it is
    // used.
    const bool canDrive = env_.fanControlOn && env_.fanControlOn() && env_.helper &&
                          env_.helper->state().kind == HelperClient::State::Kind::running;
    if (canDrive) {
        if (std::optional<std::string> share = argument("qv.fanHold")) {
            ran_ = true;
            env_.fans().set(FanControl::Mode::custom(std::atof(share->c_str())), env_.context);
            return;
        }
        if (argument("qv.fanCurve") == "true" || argument("qv.fanCurve") == "YES" || argument("qv.fanCurve") == "1") {
            ran_ = true;
            env_.fans().set(FanControl::Mode::curve(), env_.context);
            return;
        }
    }
    if (std::optional<std::string> path = argument("qv.fanTest")) {
        ran_ = true;
        std::optional<std::string> stops = argument("qv.fanTestStops");
        // Kept in a member because the script's pending callbacks point back to it.
        script_ = std::make_unique<FanTestScript>(env_.script, *path,
                                                  stops == "true" || stops == "YES" || stops == "1");
        script_->start();
    }
}

} // namespace quorvel
