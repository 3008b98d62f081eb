#pragma once
// The alert log "alerts.json" and the stored alert rules: how they are read at launch and written after a
// change. The log keeps the newest 50 events; events older than a week are dropped when it is read.

#include "Platform/Settings/SettingKeys.hpp"
#include "QuorvelCore/Alerts/AlertEvent.hpp"
#include "QuorvelCore/Alerts/AlertRule.hpp"

#include <filesystem>
#include <vector>

namespace quorvel {

class SettingsStore;

namespace AlertLog {

inline constexpr std::size_t capacity = 50;
// Seconds an event stays in the log across launches.
inline constexpr double keepFor = 604'800;
// The settings key of the stored rules.
inline constexpr std::string_view rulesKey = SettingKeys::alertRules.name;

// "alerts.json" in `supportFolder`.
std::filesystem::path file(const std::filesystem::path& supportFolder);

// The events in the file younger than a week at `now` (strictly), in file order; empty for a missing,
// unreadable or undecodable file. The file is not rewritten.
std::vector<AlertEvent> load(const std::filesystem::path& file, double now);

// Cuts `events` to the newest 50 and replaces the file atomically with them. The folder is not created;
// failures are dropped.
void save(std::vector<AlertEvent>& events, const std::filesystem::path& file);

// The default rules, each replaced whole by the first stored rule with its id; stored rules of other ids
// are ignored. The defaults when nothing usable is stored.
std::vector<AlertRule> loadRules(const SettingsStore& settings);
std::vector<AlertRule> merged(const std::vector<AlertRule>& stored);

// Stores `rules` under the rules key.
void saveRules(SettingsStore& settings, const std::vector<AlertRule>& rules);

} // namespace AlertLog
} // namespace quorvel
