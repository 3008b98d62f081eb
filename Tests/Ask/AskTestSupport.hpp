/*
 * Supplies the fixed inputs the Ask tests build on: one zone, one moment, and short builders for
 * processes, groups, guide entries and verdicts. askEngine() puts them together with defaults, so
 * a test names just the parts it is about. Expected sentences quote these defaults, which means a
 * changed text or number here shows up as failures in several tests.
 */
#pragma once
// Builders for the Ask tests: a pinned time zone with daylight-saving changes, local dates in it, small
// snapshots and guides, and engines over them.

#include "QuorvelCore/Ask/AskEngine.hpp"
#include "QuorvelCore/Clock/ZonedCalendar.hpp"
#include "Support/TestPaths.hpp"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvel::testing {

constexpr const char* askZone = "Europe/Berlin";

inline const Calendar& berlin()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid
    // for engines created with it.
    static const std::unique_ptr<ZonedCalendar> calendar = ZonedCalendar::named(askZone);
    return *calendar;
}

// Unix seconds of a local date and time in the pinned zone.
inline double local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the new time zone, so it isn't deleted here.
    icu::GregorianCalendar calendar(icu::TimeZone::createTimeZone(askZone), status);
    // Clears the current time the calendar starts with. Otherwise its milliseconds would stay in
    // the result and the same date would give different values.
    calendar.clear();
    // ICU counts months from 0, so December goes in as 11.
    calendar.set(year, month - 1, day, hour, minute, second);
    // ICU returns milliseconds. For example, 16:00 on 16 December gives the seconds for 15:00 UTC,
    // as Berlin is one hour ahead in winter.
    return calendar.getTime(status) / 1000.0;
}

// Wednesday 16 December 2026, 15:10 in Berlin: the moment most questions are asked.
inline double askedAt()
{
    return local(2026, 12, 16, 15, 10);
}

inline ProcessSample askProcess(std::int32_t pid, std::string name,
                                std::optional<std::string> path = std::nullopt, double cpuOfOneCore = 0,
                                std::uint64_t footprint = 0, std::uint32_t uid = 1000)
{
    ProcessSample process;
    process.pid = pid;
    // Derived from the pid, so it is the same on each run and differs between pids.
    process.startTime = 1'000'000 * static_cast<std::uint64_t>(pid);
    process.name = std::move(name);
    process.path = std::move(path);
    process.cpuOfOneCore = cpuOfOneCore;
    process.footprint = footprint;
    process.uid = uid;
    return process;
}

inline AppGroup askGroup(std::string name, AppGroup::Kind kind, std::vector<ProcessSample> processes = {},
                         double cpuShare = 0)
{
    AppGroup group;
    // Has to come before the next line, which moves `name` away. The bundle path further down
    // reads group.name for the same reason.
    group.id = "id." + name;
    group.name = std::move(name);
    group.kind = kind;
    if (kind == AppGroup::Kind::app)
        group.bundlePath = "/Applications/" + group.name + ".app";
    group.processes = std::move(processes);
    group.cpuShare = cpuShare;
    // Sums the group's own list because the parameter has been moved from. A process with no known
    // footprint counts as 0. cpuShare isn't derived this way, so a test must pass it if the card
    // should show a value other than 0.
    for (const ProcessSample& process : group.processes)
        group.memory += process.footprint.value_or(0);
    return group;
}

inline GuideEntry askEntry(std::string id, std::vector<std::string> names, std::string displayName,
                           std::string belongsTo, SafeToQuit safeToQuit = SafeToQuit::yes,
                           std::vector<std::string> bundleIDs = {})
{
    GuideEntry entry;
    entry.id = std::move(id);
    entry.match.names = std::move(names);
    entry.match.bundleIDs = std::move(bundleIDs);
    entry.displayName = std::move(displayName);
    entry.belongsTo = std::move(belongsTo);
    // The three fixed sentences can be recognised in the expected cards, where they show which
    // fields were used and in what order.
    entry.whatItDoes = "It does its job.";
    entry.safeToQuit = safeToQuit;
    entry.quitEffect = "It stops.";
    entry.advice = "Leave it be.";
    return entry;
}

// The guide most tests share: a system service, the kernel's own task, a helper of any app and the browser.
inline std::shared_ptr<const ProcessGuide> askGuide()
{
    // Safari must stay fourth, since one test fetches it by index. The helper belongs to {app}, a
    // placeholder for whichever app owns the process.
    GuideEntry journal = askEntry("journald", {"systemd-journald"}, "System log", "Linux", SafeToQuit::no);
    GuideEntry kernel = askEntry("kernel_task", {"kernel_task"}, "kernel_task", "macOS", SafeToQuit::no);
    GuideEntry helper = askEntry("helper", {"Helper"}, "{app} helper", "{app}", SafeToQuit::restarts);
    GuideEntry safari =
        askEntry("safari", {"Safari"}, "Safari", "Safari", SafeToQuit::saveFirst, {"com.apple.Safari"});
    return std::make_shared<ProcessGuide>(std::vector<GuideEntry>{journal, kernel, helper, safari});
}

// The process guide the app ships, read from the checkout.
inline std::shared_ptr<const ProcessGuide> shippedGuide()
{
    return ProcessGuide::load(std::string(QUORVEL_SOURCE_DIR) + "/Resources/ProcessGuide/processes.json");
}

inline SharedVerdict askVerdict(HealthState state = HealthState::allGood, std::string headline = "All good.",
                                std::string detail = "")
{
    SharedVerdict verdict;
    verdict.state = state;
    verdict.headline = std::move(headline);
    verdict.detail = std::move(detail);
    return verdict;
}

// A trust function that knows no file.
inline AskEngine::Trust noTrust()
{
    return [](const std::string&) -> std::optional<TrustInfo> { return std::nullopt; };
}

// Always uses the small guide and the Berlin calendar. By default there is no history, the verdict
// is calm and no file has a known signer. A test that needs another guide has to call the
// AskEngine constructor itself.
inline AskEngine askEngine(Snapshot snapshot = {}, std::shared_ptr<const HistoryStore> history = nullptr,
                           SharedVerdict verdict = askVerdict(), double now = askedAt(),
                           AskEngine::Trust trust = noTrust())
{
    return AskEngine(std::move(snapshot), std::move(verdict), askGuide(), std::move(history), now, berlin(),
                     std::move(trust));
}

} // namespace quorvel::testing
