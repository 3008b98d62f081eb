/*
 * Turns one sampler update into either a nested JSON value or readable text. For JSON, updateJson
 * works from the inside out: small builders convert processes, groups, findings, events and the
 * timeline, and the results are placed under four top-level keys. For text, updateLine formats a
 * fixed summary line and then appends the verdict's detail, findings and events. Both forms share
 * the helpers that name completeness and event kinds. The functions keep no state between calls
 * and just read the update they are given.
 */
#include "UpdateJson.hpp"

#include "QuorvelCore/Model/CompactOptional.hpp"
#include "QuorvelCore/Model/RawValue.hpp"

#include <cstdio>
#include <variant>
#include <ctime>

namespace quorvel::devtool {
namespace {

const char* completenessText(Completeness completeness)
{
    // There is no default case, so a compiler with switch warnings on can point out an enumerator
    // that was added but not named here. The "?" covers a value outside the list.
    switch (completeness) {
    case Completeness::full:
        return "full";
    case Completeness::ownProcessesOnly:
        return "ownProcessesOnly";
    case Completeness::listingFailed:
        return "listingFailed";
    case Completeness::partial:
        return "partial";
    }
    return "?";
}

// An empty optional becomes null while a stored zero stays 0, so the two can be told apart. Both
// branches build a json::Value because the conditional operator needs one common type.
template <class T> json::Value optional(const std::optional<T>& value)
{
    return value ? json::Value(*value) : json::Value(nullptr);
}

// This converts to std::optional and hands over to the overload above, so both kinds follow the
// same null rule.
template <class T> json::Value optional(const CompactOptional<T>& value)
{
    return optional(std::optional<T>(value));
}

json::Value systemJson(const SystemSample& system)
{
    json::Value cpu{{"total", system.cpu.total},     {"user", system.cpu.user},
                    {"system", system.cpu.system},   {"load1", system.cpu.load1},
                    {"perCore", system.cpu.perCore}, {"readFailed", system.cpuReadFailed}};
    // Pressure is written as the enum's number, as are the thermal and health states below.
    // Reordering those enums would change the output without a compile error.
    json::Value memory{{"total", system.memory.total},
                       {"used", system.memory.used},
                       {"cached", system.memory.cached},
                       {"swapUsed", system.memory.swapUsed},
                       {"pressure", static_cast<int>(system.memory.pressure)},
                       {"readFailed", system.memoryReadFailed}};
    // Just the number of fans is written, not their readings.
    json::Value heat{{"thermal", static_cast<int>(system.heat.thermal)},
                     {"cpuCelsius", optional(system.heat.cpuCelsius)},
                     {"fans", system.heat.fans.size()},
                     {"systemWatts", optional(system.heat.systemWatts)}};
    json::Value out{{"coreCount", system.coreCount}, {"cpu", cpu}, {"memory", memory}, {"heat", heat}};
    // Network, disk, gpu and battery may be missing from a sample. Their keys are written
    // regardless, with null for a missing one, so consumers can rely on the key being there.
    out["network"] = system.network
                         ? json::Value{{"inBps", system.network->inBps}, {"outBps", system.network->outBps}}
                         : json::Value(nullptr);
    out["disk"] = system.disk ? json::Value{{"total", system.disk->total}, {"free", system.disk->free}}
                              : json::Value(nullptr);
    out["gpu"] = system.gpu ? json::Value{{"percent", system.gpu->percent}} : json::Value(nullptr);
    out["battery"] = system.battery ? json::Value{{"percent", system.battery->percent},
                                                  {"onBattery", system.battery->onBattery},
                                                  {"sawUnplug", system.battery->sawUnplug}}
                                    : json::Value(nullptr);
    return out;
}

json::Value processJson(const ProcessSample& process)
{
    json::Value out{{"pid", process.pid},
                    {"name", process.name},
                    {"source", std::string(rawValue(process.source))},
                    {"cpuOfOneCore", optional(process.cpuOfOneCore)},
                    {"cpuShare", optional(process.cpuShare)},
                    {"footprint", optional(process.footprint)}};
    // Unlike the optional fields above, threads and netInBps are left out when unknown rather than
    // written as null. The test is for presence, so a known rate of 0 is still written.
    if (process.threads)
        out["threads"] = *process.threads;
    if (process.netInBps)
        out["netInBps"] = *process.netInBps;
    return out;
}

json::Value groupJson(const AppGroup& group)
{
    json::Value processes = json::Value::array();
    for (const ProcessSample& process : group.processes)
        processes.push_back(processJson(process));
    return json::Value{{"id", group.id},
                       {"name", group.name},
                       {"kind", std::string(rawValue(group.kind))},
                       {"cpuShare", group.cpuShare},
                       {"cpuOfOneCore", group.cpuOfOneCore},
                       {"memory", group.memory},
                       {"processes", processes}};
}

// Each action has title, confirmation and kind; the other keys depend on the kind, so a consumer
// should look at kind before reading groupID, pid or start. No action at all gives null.
json::Value actionJson(const std::optional<FixAction>& action)
{
    if (!action)
        return json::Value(nullptr);
    json::Value out{{"title", action->title}, {"confirmation", optional(action->confirmation)}};
    if (const auto* app = std::get_if<FixAction::QuitApp>(&action->kind)) {
        out["kind"] = "quitApp";
        out["groupID"] = app->groupID;
        out["pid"] = app->pid;
    } else if (const auto* process = std::get_if<FixAction::QuitProcess>(&action->kind)) {
        out["kind"] = "quitProcess";
        // The start time goes with the pid because the system can reuse a pid; the pair still
        // tells the intended process from a later one.
        out["pid"] = process->key.pid;
        out["start"] = process->key.start;
    } else {
        // This branch takes whatever is not one of the two quit kinds, so a new alternative in the
        // variant would be written as showStorage until it gets a branch of its own.
        out["kind"] = "showStorage";
    }
    return out;
}

// The same builder serves the primary finding and the others, so both have the same shape in the
// output.
json::Value findingJson(const Finding& finding)
{
    return json::Value{{"id", finding.id},
                       {"state", static_cast<int>(finding.state)},
                       {"groupID", optional(finding.groupID)},
                       {"since", finding.since},
                       {"headline", finding.headline},
                       {"detail", finding.detail},
                       {"short", finding.shortText},
                       {"action", actionJson(finding.action)},
                       {"safetyNote", optional(finding.safetyNote)}};
}

const char* eventKindText(VerdictEvent::Kind kind)
{
    // As with completeness, leaving out a default lets the compiler report a kind without a name.
    switch (kind) {
    case VerdictEvent::Kind::started:
        return "started";
    case VerdictEvent::Kind::ended:
        return "ended";
    case VerdictEvent::Kind::normalStarted:
        return "normalStarted";
    case VerdictEvent::Kind::normalEnded:
        return "normalEnded";
    }
    return "?";
}

json::Value eventJson(const VerdictEvent& event)
{
    return json::Value{{"kind", eventKindText(event.kind)},
                       {"groupID", optional(event.groupID)},
                       {"title", event.title},
                       {"detail", event.detail}};
}

// One finding as a line: what a user is told, and the fix offered.
std::string findingLine(const Finding& finding)
{
    // The parenthesis opened before "short:" stays open while the group and the duration are
    // added, and is closed after them. Every state other than actNow is marked "[look]".
    std::string line = "    " + std::string(finding.state == HealthState::actNow ? "[act now] " : "[look] ") +
                       finding.headline + " " + finding.detail + "  (short: " + finding.shortText;
    if (finding.groupID)
        line += "; group " + *finding.groupID;
    // The duration is rounded to whole seconds, so 12.6 gives "; since 13 s". The fixed text takes
    // 10 characters and the terminator one, which leaves 37 for digits; snprintf cuts off anything
    // longer.
    char since[48];
    std::snprintf(since, sizeof since, "; since %.0f s", finding.since);
    line += since;
    line += ")";
    if (finding.action) {
        line += "\n      fix: " + finding.action->title;
        // Just the two quit kinds name a target; for other kinds the title stands alone.
        if (const auto* process = std::get_if<FixAction::QuitProcess>(&finding.action->kind))
            line += " (quit process " + std::to_string(process->key.pid) + ")";
        else if (const auto* app = std::get_if<FixAction::QuitApp>(&finding.action->kind))
            line += " (quit app " + app->groupID + ", pid " + std::to_string(app->pid) + ")";
        if (finding.action->confirmation)
            line += " - asks: " + *finding.action->confirmation;
    }
    if (finding.safetyNote)
        line += "\n      " + *finding.safetyNote;
    return line;
}

json::Value timelineJson(const Timeline& timeline)
{
    json::Value bars = json::Value::array();
    for (const Timeline::Minute& minute : timeline.bars()) {
        // Shares form an object keyed by id rather than an array, so a consumer can look up one
        // group's share in a minute directly.
        json::Value shares = json::Value::object();
        for (const auto& [id, share] : minute.shares)
            shares[id] = share;
        bars.push_back(json::Value{{"start", minute.start},
                                   {"total", minute.total},
                                   {"shares", shares},
                                   {"isComplete", minute.isComplete}});
    }
    // The bars are written in full, but the recent entries just as a count.
    return json::Value{{"bars", bars},
                       {"recent", timeline.recent().size()},
                       {"quietSince", optional(timeline.quietSince())}};
}

} // namespace

json::Value updateJson(const Sampler::Update& update)
{
    const Snapshot& snapshot = update.snapshot;
    json::Value normalBusy = json::Value::array();
    for (const NormalBusyItem& item : snapshot.normalBusy)
        normalBusy.push_back(json::Value{{"id", item.id}, {"title", item.title}});
    // The summary holds counts in place of the port and guide lists. The groups are not part of
    // it; they get their own top-level key.
    json::Value summary{{"at", snapshot.at},
                        {"uptime", snapshot.uptime},
                        {"processCount", snapshot.processCount},
                        {"completeness", completenessText(snapshot.completeness)},
                        {"system", systemJson(snapshot.system)},
                        {"selfCost", json::Value{{"cpuOfOneCore", snapshot.selfCost.cpuOfOneCore},
                                                 {"footprint", snapshot.selfCost.footprint}}},
                        {"normalBusy", normalBusy},
                        {"ports", snapshot.ports.size()},
                        {"guideMatches", snapshot.guide.size()}};
    json::Value groups = json::Value::array();
    for (const AppGroup& group : snapshot.apps)
        groups.push_back(groupJson(group));
    json::Value others = json::Value::array();
    for (const Finding& finding : update.verdict.others)
        others.push_back(findingJson(finding));
    json::Value events = json::Value::array();
    for (const VerdictEvent& event : update.verdict.events)
        events.push_back(eventJson(event));
    // The primary finding is kept apart from the others and is null when there is none, so a
    // consumer who wants all findings must read both keys.
    json::Value verdict{
        {"state", static_cast<int>(update.verdict.state)},
        {"word", word(update.verdict.state)},
        {"headline", update.verdict.headline},
        {"detail", update.verdict.detail},
        {"primary", update.verdict.primary ? findingJson(*update.verdict.primary) : json::Value(nullptr)},
        {"others", others},
        {"isSettling", update.verdict.isSettling},
        {"events", events}};
    return json::Value{{"snapshot", summary},
                       {"groups", groups},
                       {"verdict", verdict},
                       {"timeline", timelineJson(update.timeline)}};
}

std::string updateLine(const Sampler::Update& update)
{
    const Snapshot& snapshot = update.snapshot;
    // The cast drops the fraction of the second. localtime_r fills the struct given to it, so no
    // static buffer is shared with other callers.
    std::time_t at = static_cast<std::time_t>(snapshot.at);
    std::tm local{};
    localtime_r(&at, &local);
    // The time takes 8 characters plus the terminator, which fits in 16.
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);

    std::string top;
    int shown = 0;
    for (const AppGroup& group : snapshot.apps) {
        // The loop stops at the first group below 0.05 instead of skipping it, so it counts on
        // apps being ordered by falling share; a busier group further on would not be shown.
        // Anything smaller, such as 0.04, would print as 0.0%. At most three groups are named.
        if (shown == 3 || group.cpuShare < 0.05)
            break;
        char part[160];
        // A comma goes before each part except the first, when shown is still 0.
        std::snprintf(part, sizeof part, "%s%s %.1f%%", shown ? ", " : "", group.name.c_str(),
                      group.cpuShare);
        top += part;
        ++shown;
    }
    // Each of the three parts is at most 159 bytes, so top takes up to 477 of these 768. snprintf
    // cuts a longer line at its end, where the headline stands.
    char line[768];
    // Memory is shown in decimal gigabytes, so 16,000,000,000 bytes prints as 16.0. The minimum
    // widths keep the columns aligned from one update to the next.
    std::snprintf(line, sizeof line,
                  "%s  CPU %5.1f%%  memory %4.1f/%4.1f GB  %d processes (%s)  self %.2f%%  top: %s  | %s: %s",
                  clock, snapshot.system.cpu.total, static_cast<double>(snapshot.system.memory.used) / 1e9,
                  static_cast<double>(snapshot.system.memory.total) / 1e9, snapshot.processCount,
                  completenessText(snapshot.completeness), snapshot.selfCost.cpuOfOneCore,
                  top.empty() ? "nothing busy" : top.c_str(), word(update.verdict.state).c_str(),
                  update.verdict.headline.c_str());
    // From here the text grows in a std::string, so the details, findings and events are not bound
    // by the size of the buffer above.
    std::string text = line;
    if (!update.verdict.detail.empty())
        text += "\n    " + update.verdict.detail;
    if (update.verdict.primary)
        text += "\n" + findingLine(*update.verdict.primary);
    for (const Finding& finding : update.verdict.others)
        text += "\n" + findingLine(finding);
    // The detail and the group are added just when present, so an event with neither ends after
    // its title.
    for (const VerdictEvent& event : update.verdict.events)
        text += std::string("\n    event ") + eventKindText(event.kind) + ": " + event.title +
                (event.detail.empty() ? "" : " - " + event.detail) + (event.groupID ? " [" + *event.groupID + "]" : "");
    return text;
}

} // namespace quorvel::devtool
