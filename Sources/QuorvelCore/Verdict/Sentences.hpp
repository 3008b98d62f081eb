#pragma once
// The words of the verdict: findings with their headlines, details, short texts, safety notes and fix
// actions; the all-good texts; and the titles of events, incidents and the settling verdict. Every text comes
// from the string catalogue and is built on each call unless said otherwise.

#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/BatterySample.hpp"
#include "QuorvelCore/Model/DiskSample.hpp"
#include "QuorvelCore/Model/HeatSample.hpp"
#include "QuorvelCore/Model/MemorySample.hpp"
#include "QuorvelCore/Model/NormalBusyItem.hpp"
#include "QuorvelCore/Model/ProcessSample.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Verdict/Finding.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel::Sentences {

// CPU and memory findings.
Finding cpuFinding(const AppGroup& group, double share, int processCount,
                   const std::optional<ProcessSample>& subject, bool subjectIsSustained, bool appRuleFired,
                   double since, HealthState state, const Snapshot& snapshot);
Finding memoryFinding(HealthState state, double since, double now, const std::optional<AppGroup>& biggest,
                      const MemorySample& memory);

// Heat, battery and disk findings.
Finding heatFinding(HealthState state, double since, const HeatSample& heat,
                    const std::optional<AppGroup>& top, const std::optional<NormalBusyItem>& normal);
Finding batteryFinding(HealthState state, double since, double perHour, const BatterySample& battery,
                       const std::optional<AppGroup>& top);
Finding diskFinding(HealthState state, const DiskSample& disk, double since);

// All-good texts; the two headlines are looked up once and kept.
const std::string& allGoodHeadline();
const std::string& busyButFineHeadline();
std::string allGoodDetail(const Snapshot& snapshot, const Calendar& calendar = LocalCalendar::shared());
// "morning", "afternoon", "evening" or "night" for the local hour of `unixSeconds`.
std::string partOfDay(double unixSeconds, const Calendar& calendar);

// Event, incident and settling titles.
std::string startedTitle(const Finding& finding);
std::string endedTitle(const Finding& finding);
std::string normalEndedTitle(const NormalBusyItem& item);
std::string incidentTitle(const std::string& rule, const std::string& startedTitle,
                          const std::optional<std::string>& name, double duration);
std::string settlingHeadline(const Finding& lastShown, bool subjectGone);
const std::string& settlingDetail();

// Rounded half away from zero and written with ASCII digits and "%", whatever the locale.
std::string percentText(double value);

} // namespace quorvel::Sentences
