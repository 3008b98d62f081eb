#pragma once
// The alerts the engine raises, with their words. Every alert gets a new random id, is unread and has no
// answer; texts come from the string catalogue on each call.

#include "QuorvelCore/Alerts/AlertEvent.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/DiskSample.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Startup/StartupItem.hpp"
#include "QuorvelCore/Verdict/Finding.hpp"
#include "QuorvelCore/Verdict/Verdict.hpp"

#include <optional>
#include <string>

namespace quorvel::AlertTexts {

AlertEvent actNow(const Verdict& verdict, const Snapshot& snapshot);
AlertEvent busyAgain(const Finding& finding, const std::string& name, const Snapshot& snapshot);
// `sum` is the group's counted CPU in percent of one core, `busiest` its busiest counted process.
AlertEvent cpu(const AppGroup& group, double sum, const ProcessSample* busiest, double activeSince,
               const std::optional<std::string>& actionTitle, const Snapshot& snapshot);
AlertEvent memory(const Snapshot& snapshot);
AlertEvent heat(double celsius, const Snapshot& snapshot);
AlertEvent battery(double percentPerHour, const Snapshot& snapshot);
AlertEvent disk(double thresholdGB, const DiskSample& disk, const Snapshot& snapshot);
AlertEvent startupItem(const StartupItem& item, double at);
AlertEvent unsignedStart(const ProcessSample& process, const std::optional<AppGroup>& group, double at);

} // namespace quorvel::AlertTexts
