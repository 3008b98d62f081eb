// The slow checks of the alert engine: new startup items and new unsigned processes.

#include "QuorvelCore/Alerts/AlertEngine.hpp"

#include "QuorvelCore/Agents/AgentKind.hpp"
#include "QuorvelCore/Alerts/AlertTexts.hpp"
#include "QuorvelCore/Verdict/NormalBusyFamilies.hpp"

namespace quorvel {

const std::unordered_set<std::string>& AlertEngine::developerStarters()
{
    static const std::unordered_set<std::string> names = [] {
        std::unordered_set<std::string> built = NormalBusyFamilies::buildTools();
        for (const char* name :
             {"swift", "swift-package", "swift-run", "swift-test", "xcrun", "node", "npm", "npx", "pnpm",
              "yarn", "bun", "deno", "cargo", "rustup", "go", "gradle", "mvn", "dotnet"})
            built.insert(name);
        return built;
    }();
    return names;
}

bool AlertEngine::startedByDeveloperTool(const std::vector<ProcessSample>& ancestors)
{
    for (const ProcessSample& ancestor : ancestors)
        if (developerStarters().count(ancestor.name) > 0 || agentKindOf(ancestor.path).has_value())
            return true;
    return false;
}

std::vector<AlertEvent> AlertEngine::noteStartupItems(const std::vector<StartupItem>& items, double at,
                                                      double uptime)
{
    std::set<std::string> labels;
    for (const StartupItem& item : items)
        labels.insert(item.label);

    std::vector<AlertEvent> raised;
    bool watching = knownStartup && ruleInUse(AlertRule::ID::startupNew, false);
    if (watching) {
        for (const StartupItem& item : items) {
            if (knownStartup->count(item.label) > 0 || own.starts(item))
                continue;
            // Always raised: a new item is news however recent the last one was. The key is set so that
            // ignoring the alert extends the same period.
            quietUntil[quietKey(AlertRule::ID::startupNew, item.label)] = uptime + cooldown;
            raised.push_back(AlertTexts::startupItem(item, at));
        }
    }
    // Removed items are forgotten, so one that comes back later is new again.
    knownStartup = std::move(labels);
    return raised;
}

std::optional<AlertEvent> AlertEngine::noteNewProcess(const ProcessSample& process, const TrustInfo& trust,
                                                      const std::optional<AppGroup>& group,
                                                      const std::vector<ProcessSample>& ancestors, double at,
                                                      double uptime)
{
    if (!ruleInUse(AlertRule::ID::unsignedStart, false) || !trust.needsALook() || !process.path ||
        own.runs(*process.path) || startedByDeveloperTool(ancestors))
        return std::nullopt;
    // Quiet per path and per name, so a program copied to a new place under the same name stays quiet too.
    const std::string& path = *process.path;
    std::string nameSubject = "name:" + process.name;
    if (!ready(AlertRule::ID::unsignedStart, path, uptime) ||
        !ready(AlertRule::ID::unsignedStart, nameSubject, uptime))
        return std::nullopt;
    quietUntil[quietKey(AlertRule::ID::unsignedStart, path)] = uptime + ignoredCooldown;
    quietUntil[quietKey(AlertRule::ID::unsignedStart, nameSubject)] = uptime + ignoredCooldown;
    return AlertTexts::unsignedStart(process, group, at);
}

} // namespace quorvel
