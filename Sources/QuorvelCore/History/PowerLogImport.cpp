// Turning the power log's days before installation into history, once per installation.
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/History/HistoryNumbers.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/History/PowerLogImporter.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quorvel {

namespace {

// Hours of log needed before an import is worth keeping.
constexpr double minimumHours = 24;
// CPU seconds per second of elapsed time, so 0.8 is 80 percent of one core and not of the whole
// machine.
constexpr double busyLoad = 0.8;
// Seconds. Busy rows at most this far apart belong to one episode, and a shorter episode than the
// minimum below is not reported.
constexpr double episodeGap = 300;
constexpr double minimumEpisode = 600;

// The prefix keeps launchd names apart from bundle identifiers. Rows that have neither share the
// single key "l:".
std::string sourceKey(const PowerLogRow& row)
{
    return row.bundleID ? *row.bundleID : "l:" + row.launchdName.value_or("");
}

struct Slot {
    std::string key;
    std::int64_t t = 0;
    // Orders by app and then by time, which is also the order in which prepare() emits the minute
    // samples.
    bool operator<(const Slot& other) const { return key != other.key ? key < other.key : t < other.t; }
};

// Holds fractions of rows in the log's own units, seconds, nanojoules and bytes. Rounding waits
// until all shares are added, so that small ones are not lost.
struct Bucket {
    double cpu = 0;
    double energy = 0;
    double ane = 0;
    double read = 0;
    double written = 0;
    double wakeups = 0;
};

// Spreads a row over the minutes it covers, in proportion to the overlap. Only minutes that end by the
// installation time take a share: the minute in which the app was installed belongs to the live recorder.
void spread(const PowerLogRow& row, const std::string& key, double cutoff, std::map<Slot, Bucket>& buckets)
{
    const double duration = std::max(row.end - row.start, 1.0);
    const std::int64_t whole = wholeNumber(row.start);
    // Begins at the minute that contains the start; adding 60 before the second remainder keeps
    // the step back correct for negative times. A row from 130 to 250 with 12 CPU seconds gives 5
    // to minute 120, 6 to minute 180 and 1 to minute 240.
    for (std::int64_t m = whole - ((whole % 60) + 60) % 60; row.end > double(m); m += 60) {
        double overlap = std::min(double(m + 60), row.end) - std::max(double(m), row.start);
        // With a cutoff of 235, the minute from 180 to 240 is left out. Its share is dropped and
        // not moved to the minutes before it.
        if (overlap <= 0 || double(m + 60) > cutoff)
            continue;
        double part = overlap / duration;
        Bucket& bucket = buckets[{key, m}];
        bucket.cpu += part * row.cpuSeconds;
        bucket.energy += part * row.energyNJ.value_or(0);
        bucket.ane += part * row.aneEnergyNJ.value_or(0);
        bucket.read += part * row.bytesRead.value_or(0);
        bucket.written += part * row.bytesWritten.value_or(0);
        bucket.wakeups += part * row.wakeups.value_or(0);
    }
}

} // namespace

// Works with two keys. Minutes are added up per app key, so several log sources of one app merge
// into one sample, while incidents are searched per source, each with its own label.
PowerLogImporter::Prepared PowerLogImporter::prepare(const std::vector<Row>& rows, double cutoff) const
{
    struct Group {
        AppRecord app;
        std::string label;
        std::vector<Row> rows;
    };
    // Resolves each source's identity once, however many rows it has.
    std::map<std::string, AppRecord> appCache;
    std::map<std::string, AppRecord> apps;
    std::map<std::string, size_t> groupIndex;
    std::vector<Group> groups;
    std::map<Slot, Bucket> buckets;

    for (const Row& row : rows) {
        const std::string source = sourceKey(row);
        auto cached = appCache.find(source);
        if (cached == appCache.end())
            cached = appCache.emplace(source, identity(row)).first;
        const AppRecord& app = cached->second;
        apps[app.key] = app;
        // The position is used only when the source is new; otherwise the existing group's index
        // comes back. The vector keeps the groups in order of first appearance.
        auto [group, added] = groupIndex.emplace(source, groups.size());
        if (added)
            groups.push_back({app, label(row, app), {}});
        groups[group->second].rows.push_back(row);
        // Rows with under 0.05 CPU seconds and under 50 millijoules create no minutes. They still
        // join their group, where the search for episodes sees them.
        if (row.cpuSeconds >= 0.05 || (row.energyNJ && *row.energyNJ >= 5e7))
            spread(row, app.key, cutoff, buckets);
    }

    Prepared prepared;
    for (const auto& [slot, bucket] : buckets) {
        MinuteSample sample;
        sample.appKey = slot.key;
        sample.t = slot.t;
        sample.cpuNS = wholeNumber(bucket.cpu * 1e9);
        // Nanojoules to millijoules.
        sample.energyMJ = wholeNumber(bucket.energy / 1e6);
        // Left empty when nothing was used, unlike the fields around it, which store 0.
        if (bucket.ane > 0)
            sample.aneMJ = wholeNumber(bucket.ane / 1e6);
        sample.diskRead = wholeNumber(bucket.read);
        sample.diskWrite = wholeNumber(bucket.written);
        sample.wakeups = wholeNumber(bucket.wakeups);
        sample.source = 1;
        prepared.minutes.push_back(std::move(sample));
    }
    for (const Group& group : groups) {
        auto found = incidents(group.app, group.label, group.rows);
        prepared.incidents.insert(prepared.incidents.end(), found.begin(), found.end());
    }
    // The groups were searched one after another, so their incidents need merging into one time
    // order.
    std::stable_sort(prepared.incidents.begin(), prepared.incidents.end(),
                     [](const Incident& a, const Incident& b) { return a.start < b.start; });
    for (auto& [key, app] : apps)
        prepared.apps.push_back(app);
    return prepared;
}

// Joins busy rows of one source into episodes and reports those that last long enough. Takes the
// rows by value because it sorts its own copy.
std::vector<Incident> PowerLogImporter::incidents(const AppRecord& app, const std::string& label,
                                                  std::vector<Row> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.start < b.start; });
    std::vector<Incident> found;
    bool open = false;
    double start = 0, end = 0, peak = 0;
    // Closes the current episode, whether or not it becomes an incident. Exactly 600 seconds is
    // long enough.
    auto finish = [&] {
        open = false;
        if (end - start < minimumEpisode)
            return;
        const bool system = app.kind == "macos";
        Incident incident;
        incident.start = start;
        incident.end = end;
        incident.rule = system ? "normalBusy." + TextParsing::lowercased(app.name) : "cpuCulprit";
        // macOS's own work counts as normal, so it gets state 0 and a rule named after the
        // component; other apps get state 1.
        incident.state = system ? 0 : 1;
        incident.appKey = app.key;
        incident.appName = app.name;
        incident.bundlePath = app.bundlePath;
        // Percent of one core, so work spread over several cores can exceed 100.
        incident.peakValue = peak * 100;
        incident.peakMetric = "cpu_pct";
        incident.title = title(app, label, static_cast<long long>(std::round((end - start) / 60)));
        incident.source = 1;
        found.push_back(std::move(incident));
    };
    for (const Row& row : rows) {
        const double duration = row.end - row.start;
        // A row of a second or less is treated as lasting one second, which avoids dividing by
        // zero and inflated loads.
        const double load = duration > 1 ? row.cpuSeconds / duration : row.cpuSeconds;
        if (load >= busyLoad) {
            // Busy rows 0 to 400 and 600 to 900 are 200 seconds apart, so they form one episode of
            // 900 seconds. Overlapping rows give a negative gap and join as well.
            if (open && row.start - end <= episodeGap) {
                // Rows are ordered by start only: one that ends inside the episode must not shorten it.
                end = std::max(end, row.end);
                peak = std::max(peak, load);
                continue;
            }
            if (open)
                finish();
            open = true;
            start = row.start;
            end = row.end;
            peak = std::max(load, 0.0);
        } else if (open && row.start - end > episodeGap) {
            // A quiet row ends the episode only when it starts beyond the gap; a short lull
            // between two busy rows does not split it.
            finish();
        }
    }
    // The last episode has no later row to close it.
    if (open)
        finish();
    return found;
}

// Keys are compared exactly. Only the plain "macos" key uses the label; an app without a sentence
// of its own is called by its name.
std::string PowerLogImporter::title(const AppRecord& app, const std::string& label, long long minutes)
{
    const std::string duration = Format::duration(double(minutes) * 60);
    if (app.key == "macos.Photos")
        return trf("Photos analysed your library for %@", duration);
    if (app.key == "macos.Spotlight")
        return trf("Spotlight indexed your files for %@", duration);
    if (app.key == "macos.Time Machine")
        return trf("Time Machine backed up for %@", duration);
    if (app.key == "macos.iCloud")
        return trf("iCloud synced your files for %@", duration);
    if (app.key == "macos")
        return trf("%@ was busy for %@", label, duration);
    return trf("%@ worked hard for %@", app.name, duration);
}

std::variant<PowerLogImporter::Outcome, PowerLogFailure> PowerLogImporter::giveUp(HistoryStore& store,
                                                                                  Failure failure) const
{
    // "0" asks the next launch to try again.
    store.setMeta("powerlog_until", "0");
    // An empty log, reported as 0 hours, is passed over without a log line.
    if (!(failure.kind == Failure::Kind::tooLittle && failure.hours == 0))
        logLine("Quorvel: PowerLog import skipped (" + failure.description() + "). History starts now.");
    return failure;
}

// Imports at most once: a positive end mark in the store means done. Failures from reading the log
// onwards go through giveUp(), which leaves the mark at "0".
std::variant<PowerLogImporter::Outcome, PowerLogFailure>
PowerLogImporter::run(HistoryStore& store, const std::string& path, double installedAt, double now) const
{
    // Returns without touching the mark, so the import can still happen once the switch is on.
    if (!flags_.isOn(FeatureFlag::powerlogImport))
        return Failure{Failure::Kind::flagOff};

    // Answers from the store without opening the log. Only the minute rows and the two times are
    // filled in.
    if (auto until = store.metaSeconds("powerlog_until"); until && *until > 0) {
        Outcome done;
        done.minuteRows = store.rowCount(HistoryTable::sampleMinute, 1);
        done.until = *until;
        done.from = store.metaSeconds("powerlog_from").value_or(*until);
        return done;
    }

    auto read = this->read(path, now - maxAge);
    if (auto* failure = std::get_if<Failure>(&read)) {
        // A missing table or column turns the feature off for the session; a log that merely could
        // not be read does not.
        if (failure->kind != Failure::Kind::unreadable)
            flags_.turnOffForSession(FeatureFlag::powerlogImport, failure->description());
        return giveUp(store, *failure);
    }
    ReadResult& log = std::get<ReadResult>(read);

    std::vector<Row> kept;
    for (Row& row : log.rows)
        if (row.start < installedAt && row.start <= now + 120)
            kept.push_back(std::move(row));
    // Must come before the next lines, which use the first and last row.
    if (kept.empty()) {
        flags_.turnOffForSession(FeatureFlag::powerlogImport, "the log is empty");
        return giveUp(store, Failure::tooLittle(0));
    }

    // Takes the first row as the earliest, so it relies on the order in which read() delivers
    // them.
    const double from = kept.front().start;
    const double until = std::min(installedAt, kept.back().end);
    const double hours = (until - from) / 3600;
    // The switch stays on here, unlike for an empty log.
    if (hours < minimumHours)
        return giveUp(store, Failure::tooLittle(hours));

    Prepared prepared = prepare(kept, installedAt);
    // Imported minutes lie in hours the live recorder may have rolled up already: the same transaction lowers
    // the roll-up mark to the import's first hour, so the next roll-up folds them in.
    if (store.write(prepared.apps, prepared.minutes, prepared.incidents, {}, now, from))
        return giveUp(store, Failure{Failure::Kind::unreadable});

    store.setMeta("powerlog_from", wholeNumberText(from));
    // Written last, because this positive value is what marks the import as done; stopping before
    // it leaves the import to be tried again.
    store.setMeta("powerlog_until", wholeNumberText(until));

    std::string columns;
    for (const auto& [role, column] : log.mapping)
        columns += (columns.empty() ? "" : " ") + role + "=" + column;
    // Holds only the numbers; the column list can be of any length and is appended outside the
    // buffer.
    char line[256];
    std::snprintf(line, sizeof line,
                  "Quorvel: imported %d PowerLog rows (%.0f h) as %d minute rows; columns ", int(kept.size()),
                  hours, int(prepared.minutes.size()));
    logLine(line + columns);

    Outcome outcome;
    outcome.rows = static_cast<long long>(kept.size());
    outcome.minuteRows = static_cast<long long>(prepared.minutes.size());
    outcome.incidents = static_cast<long long>(prepared.incidents.size());
    outcome.from = from;
    outcome.until = until;
    // Moved only after the log line above has read the mapping.
    outcome.mapping = std::move(log.mapping);
    return outcome;
}

} // namespace quorvel
