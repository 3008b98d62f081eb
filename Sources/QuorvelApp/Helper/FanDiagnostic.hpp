#pragma once
// The launch-argument fan check, started at most once per run from the app model's publishing step:
// "qv.fanHold <share>" holds the fans through fan control, "qv.fanCurve true" follows the curve (both only
// with the fan-control switch on and the helper running), and "qv.fanTest <log file>" runs the timed script
// (with "qv.fanTestStops true" it lets the lease run out). The keys are taken from this run's command line
// only, as they drive the fans and write a file.

#include "QuorvelApp/Helper/FanControl.hpp"
#include "QuorvelApp/Helper/FanTestScript.hpp"
#include "QuorvelApp/Helper/HelperClient.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace quorvel {

class FanDiagnostic {
public:
    struct Environment {
        std::map<std::string, std::string, std::less<>> launchArguments;
        std::function<bool()> fanControlOn;
        HelperClient* helper = nullptr;
        // The app model's fan control, made on first use.
        std::function<FanControl&()> fans;
        // Reads the newest sampler update (not the published snapshot, which freezes while nothing shows).
        std::function<FanControl::Context()> context;
        FanTestScript::Environment script;
    };

    explicit FanDiagnostic(Environment environment) : env_(std::move(environment)) {}

    // Starts one of the three modes when asked and possible; later calls do nothing once one has started.
    void runIfAsked();
    bool ran() const { return ran_; }

private:
    std::optional<std::string> argument(std::string_view key) const;

    Environment env_;
    bool ran_ = false;
    std::unique_ptr<FanTestScript> script_;
};

} // namespace quorvel
