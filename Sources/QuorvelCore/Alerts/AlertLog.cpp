/*
 * Keeps the alert log file and the alert rules in the settings store. Reading falls back to an
 * empty log or the default rules when the stored data cannot be used, and writing reports no
 * failure to its caller. Rules pass through merged on the way in, so new default kinds appear
 * beside older stored choices.
 */
#include "QuorvelCore/Alerts/AlertLog.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelShared/Identifiers.hpp"

namespace quorvel::AlertLog {

namespace {
// 50 events of a few hundred bytes each; a far larger file is not ours.
constexpr std::size_t fileLimit = 4 * 1024 * 1024;
} // namespace

std::filesystem::path file(const std::filesystem::path& supportFolder)
{
    return supportFolder / "alerts.json";
}

std::vector<AlertEvent> load(const std::filesystem::path& file, double now)
{
    auto text = AtomicFile::readNoFollow(file, fileLimit);
    if (!text)
        return {};
    auto value = json::parse(*text, json::Kind::array);
    if (!value)
        return {};
    auto events = AlertEvent::listFromJson(*value);
    if (!events)
        return {};
    std::vector<AlertEvent> kept;
    // With `now` at 1,000,000 the limit is 395,200: an event at exactly that time is dropped, one
    // at 395,201 stays.
    for (AlertEvent& event : *events)
        if (event.at > now - keepFor)
            kept.push_back(std::move(event));
    return kept;
}

void save(std::vector<AlertEvent>& events, const std::filesystem::path& file)
{
    // Cuts from the front, so the caller must keep the oldest events first: of 53 the first 3 go.
    // The caller's own list is shortened even if the write then fails.
    if (events.size() > capacity)
        events.erase(events.begin(), events.end() - static_cast<std::ptrdiff_t>(capacity));
    json::Value list = json::Value::array();
    for (const AlertEvent& event : events)
        list.push_back(event.toJson());
    // Only into a support folder that is ours (never through a link to someone else's).
    if (!Identifiers::ensurePrivateDirectory(file.parent_path()))
        return;
    // A date that is not finite gives no text, and the existing file is left alone.
    if (auto text = json::dump(list))
        AtomicFile::write(file, *text);
}

std::vector<AlertRule> merged(const std::vector<AlertRule>& stored)
{
    std::vector<AlertRule> rules = AlertRule::defaults();
    // Walks a copy of the defaults, so the result has their kinds in their order whatever was
    // stored. A stored CPU rule without a level replaces the default whole and does not inherit
    // its 80.
    for (AlertRule& rule : rules) {
        for (const AlertRule& candidate : stored) {
            if (candidate.id == rule.id) {
                rule = candidate;
                break;
            }
        }
    }
    return rules;
}

std::vector<AlertRule> loadRules(const SettingsStore& settings)
{
    auto value = settings.object(rulesKey);
    if (!value || !value->is_array())
        return AlertRule::defaults();
    std::vector<AlertRule> stored;
    for (const json::Value& element : *value) {
        // A rule of a kind this version does not know is skipped; any other damage drops the whole list.
        auto id = json::string(element, "id");
        // A missing id is not skipped here; it falls through to fromJson, which rejects it.
        if (id && !fromRaw<AlertRule::ID>(*id))
            continue;
        auto rule = AlertRule::fromJson(element);
        if (!rule)
            return AlertRule::defaults();
        stored.push_back(*rule);
    }
    return merged(stored);
}

void saveRules(SettingsStore& settings, const std::vector<AlertRule>& rules)
{
    json::Value list = json::Value::array();
    for (const AlertRule& rule : rules)
        list.push_back(rule.toJson());
    // Numbers that are not finite leave the previously stored rules in place.
    if (json::isFinite(list))
        settings.set(rulesKey, std::move(list));
}

} // namespace quorvel::AlertLog
