/*
 * Turns figures gathered elsewhere into lines of text and joins them at the end. The build method
 * writes the title block, then lets one helper per chosen section append to the same list of
 * lines, so the order of calls is the order on the page. Each section opens with an empty line
 * that sets it apart from what precedes it. Past::read is the one part that touches the history
 * store; it runs beforehand, and its result is passed to build.
 */
#include "QuorvelCore/Report/ReportBuilder.hpp"

#include "QuorvelCore/CLI/AnswerText.hpp"
#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <cmath>

namespace quorvel {

using AnswerText::joined;
using AnswerText::whole;

namespace {

constexpr const char* separator = " \u00B7 ";

// Critical leaves the switch and shares the last return, which also gives a value outside the enum
// a word.
std::string pressureWord(MemoryPressure pressure)
{
    switch (pressure) {
    case MemoryPressure::normal:
        return tr("normal");
    case MemoryPressure::warning:
        return tr("getting tight");
    case MemoryPressure::critical:
        break;
    }
    return tr("out of room");
}

// One decimal in the display locale under 9.95 (nothing below 0.0), else a whole number.
std::string shareText(double share)
{
    // From 9.95 up, one decimal would round to 10.0, so 9.94 reads as 9.9 and 9.95 already goes to
    // the whole number. NaN and infinity are caught first and print as zero.
    if (!std::isfinite(share) || share < 9.95)
        return Format::oneDecimalIn(std::isfinite(share) ? std::max(share, 0.0) : 0.0, Format::locale()) +
               "%";
    return whole(share) + "%";
}

std::string diskText(std::uint64_t bytes)
{
    Format::Parts parts = Format::diskParts(bytes);
    return parts.value + " " + parts.unit;
}

} // namespace

// The language given here steers the dates alone; numbers follow Format::locale().
ReportBuilder::ReportBuilder(std::string localization) : localization_(std::move(localization)) {}

std::string ReportBuilder::defaultLocalization()
{
    return Format::locale().language;
}

std::string ReportBuilder::date(double unixSeconds, const std::string& timeZone) const
{
    // Plain English uses a fixed day-first pattern with a 24-hour clock. Other languages, "en-GB"
    // among them, pass a skeleton, which names the wanted fields and leaves their order and
    // punctuation to the locale.
    if (localization_.empty() || localization_ == "en")
        return DateText::formatted(unixSeconds, "EEEE d MMMM yyyy, HH:mm", "en_GB", timeZone);
    return DateText::formattedFromSkeleton(unixSeconds, "EEEEdMMMMyyyyHHmm", localization_, timeZone);
}

std::string ReportBuilder::shortDate(double unixSeconds, const std::string& timeZone) const
{
    // The pattern is fixed for every language here, so the locale changes the weekday's name but
    // not the layout.
    bool english = localization_.empty() || localization_ == "en";
    return DateText::formatted(unixSeconds, "EEE HH:mm", english ? "en_GB" : localization_, timeZone);
}

std::string ReportBuilder::build(const Options& options, const MachineInfo& machine,
                                 const std::string& osVersion, const Snapshot& snapshot,
                                 const Verdict& verdict, const std::optional<Past>& past,
                                 const std::optional<std::vector<StartupItem>>& startup,
                                 const Personal& personal, double now, const std::string& timeZone) const
{
    std::vector<std::string> lines{tr("Quorvel report"),
                                   machine.modelName + separator + machine.chip + separator +
                                       Format::memoryTotal(machine.memoryBytes) + separator +
                                       trf("macOS %@", osVersion),
                                   date(now, timeZone)};
    // A personal line needs both the user's choice and a known value; a chosen but unknown name
    // leaves no line behind.
    if (options.macName && personal.macName)
        lines.push_back(trf("Mac name: %@", *personal.macName));
    if (options.wifiName && personal.wifiName)
        lines.push_back(trf("Wi-Fi: %@", *personal.wifiName));
    if (options.serialNumber && personal.serialNumber)
        lines.push_back(trf("Serial number: %@", *personal.serialNumber));

    if (options.summary) {
        lines.insert(lines.end(), {"", tr("SUMMARY"), word(verdict.state) + ". " + verdict.headline});
        // An empty detail would otherwise show as a blank line inside the section.
        if (!verdict.detail.empty())
            lines.push_back(verdict.detail);
    }
    if (options.rightNow)
        rightNow(lines, machine, snapshot);
    if (options.lastDays)
        lastDays(lines, past, timeZone);
    if (options.startupItems)
        startupItems(lines, startup);
    if (options.hardware)
        hardware(lines, machine, snapshot);
    return joined(lines, "\n");
}

void ReportBuilder::rightNow(std::vector<std::string>& lines, const MachineInfo& machine,
                             const Snapshot& snapshot) const
{
    const SystemSample& system = snapshot.system;
    // A used figure in the total's unit leaves the unit to the total; another unit (800 MB on a small
    // machine) is said.
    const Format::Parts used = Format::memoryParts(system.memory.used);
    // The units of the used and total figures are compared as text, both taken from memoryParts.
    const std::string usedText =
        used.unit == Format::memoryParts(machine.memoryBytes).unit ? used.value : used.value + " " + used.unit;
    lines.insert(lines.end(),
                 {"", tr("RIGHT NOW"),
                  trf("CPU %@ \u00B7 Memory %@ of %@, %@", whole(system.cpu.total) + "%", usedText,
                      Format::memoryTotal(machine.memoryBytes), pressureWord(system.memory.pressure))});

    std::vector<std::string> readings;
    if (system.heat.cpuCelsius)
        readings.push_back(whole(*system.heat.cpuCelsius) + "\u00B0");
    if (std::optional<FanSample> fan = system.heat.fastestFan()) {
        // Under 100 rpm counts as off. Above that the speed is rounded to the nearest hundred:
        // 2349 becomes 2300 and 2350 becomes 2400.
        if (fan->rpm < 100)
            readings.push_back(tr("fans off"));
        else
            readings.push_back(trf("fans %@ rpm", Format::grouped(std::round(fan->rpm / 100) * 100)));
    }
    if (system.disk)
        readings.push_back(trf("%@ free of %@", diskText(system.disk->free), diskText(system.disk->total)));
    // Heat, fans and disk are each optional, and with none of them the line is left out.
    if (!readings.empty())
        lines.push_back(joined(readings, separator));

    for (size_t i = 0; i < snapshot.normalBusy.size() && i < 3; ++i)
        lines.push_back(trf("%@ (normal)", snapshot.normalBusy[i].title));
    if (!snapshot.apps.empty()) {
        std::vector<std::string> apps;
        // Nothing is sorted here: the first three apps are the top three only if the snapshot
        // lists them by use.
        for (size_t i = 0; i < snapshot.apps.size() && i < 3; ++i)
            apps.push_back(snapshot.apps[i].name + " " + shareText(snapshot.apps[i].cpuShare));
        lines.push_back(trf("Using the most: %@", joined(apps, ", ")));
    }
}

void ReportBuilder::lastDays(std::vector<std::string>& lines, const std::optional<Past>& past,
                             const std::string& timeZone) const
{
    lines.push_back("");
    // Without history the heading still needs a number; 4 matches the default of Past::days.
    lines.push_back(trf("LAST %lld DAYS", past ? past->days : 4));
    if (!past) {
        lines.push_back(tr("No history yet"));
        return;
    }
    // The duration is passed in seconds, so 90 minutes go in as 5400.
    if (past->tightMemoryMinutes != 0)
        lines.push_back(trf("Memory was tight for %@", Format::duration(past->tightMemoryMinutes * 60.0)));
    else
        lines.push_back(tr("Never ran short of memory, as far as Quorvel has recorded"));
    if (past->hottest)
        lines.push_back(trf("Hottest: %@\u00B0", whole(*past->hottest)));
    // Incidents keep the order they have in Past, which Past::read makes longest first rather than
    // by date.
    for (const Incident& incident : past->incidents) {
        std::string line = shortDate(incident.start, timeZone) + ": " + incident.title;
        lines.push_back(incident.state != 0 ? line : trf("%@ (normal)", line));
    }
    if (!past->topApps.empty()) {
        std::vector<std::string> apps;
        // Past::read gathers up to five apps, and the report names at most three of them.
        for (size_t i = 0; i < past->topApps.size() && i < 3; ++i)
            apps.push_back(past->topApps[i].name + " " +
                           Format::oneDecimalIn(past->topApps[i].cpuHours, Format::locale()) + " h");
        lines.push_back(trf("Most CPU time: %@", joined(apps, ", ")));
    }
}

void ReportBuilder::startupItems(std::vector<std::string>& lines,
                                 const std::optional<std::vector<StartupItem>>& startup) const
{
    lines.push_back("");
    lines.push_back(tr("STARTUP ITEMS"));
    // An absent list means the items have not been read; an empty one is a real answer and prints
    // a count of zero.
    if (!startup) {
        lines.push_back(tr("Not read yet"));
        return;
    }
    std::vector<std::string> leftovers;
    for (const StartupItem& item : *startup)
        if (item.isLeftover())
            leftovers.push_back(item.label);
    std::string count = trf("%lld background items", static_cast<long long>(startup->size()));
    if (!leftovers.empty())
        count +=
            separator + trf("%lld left over from deleted apps", static_cast<long long>(leftovers.size()));
    lines.push_back(count);
    if (!leftovers.empty()) {
        // The count above is taken before this cut, so nine leftovers are counted as nine and six
        // are named. The minimum keeps resize from padding a shorter list with empty names.
        leftovers.resize(std::min<size_t>(leftovers.size(), 6));
        lines.push_back("(" + joined(leftovers, ", ") + ")");
    }
}

void ReportBuilder::hardware(std::vector<std::string>& lines, const MachineInfo& machine,
                             const Snapshot& snapshot) const
{
    // This text stands when the snapshot has no battery; otherwise it is replaced, and health and
    // cycles are added where known.
    std::string battery = tr("No battery");
    if (const std::optional<BatterySample>& sample = snapshot.system.battery) {
        battery = trf("Battery %@", whole(sample->percent) + "%");
        if (sample->healthPercent)
            battery += ", " + trf("%@ health", whole(*sample->healthPercent) + "%");
        if (sample->cycles)
            battery += ", " + trf("%lld cycles", static_cast<long long>(*sample->cycles));
    }
    lines.insert(lines.end(),
                 {"", tr("HARDWARE"), trf("%lld cores", machine.coreCount) + separator + battery});
}

ReportBuilder::Past ReportBuilder::Past::read(const HistoryStore& store, int days, double now)
{
    Past past;
    past.days = days;
    // Days are flat spans of 86400 seconds counted back from now, not calendar days: 4 days reach
    // back 345600 seconds.
    double from = now - days * 86400.0;
    PressureMinutes pressure = store.pressureMinutes(from, now);
    past.tightMemoryMinutes = pressure.warning + pressure.critical;
    // The series is asked for in steps of 3600 seconds, and its highest point is kept. With no
    // points, hottest stays absent and the report drops that line.
    for (const SeriesPoint& point : store.series(HistoryMetric::heat, from, now, 3600, std::nullopt, now))
        if (!past.hottest || point.value > *past.hottest)
            past.hottest = point.value;
    past.incidents = store.incidents(from, now);
    // Sorting must come before the cut to three, or long incidents could be lost. Equal durations
    // keep the store's order.
    std::stable_sort(past.incidents.begin(), past.incidents.end(),
                     [](const Incident& a, const Incident& b) { return a.duration() > b.duration(); });
    if (past.incidents.size() > 3)
        past.incidents.resize(3);
    // Seconds become hours here: 5400 gives 1.5.
    for (const AppTotal& app : store.topApps(from, now, 5, true, now))
        past.topApps.push_back({app.app.name, app.cpuSeconds / 3600});
    return past;
}

} // namespace quorvel
