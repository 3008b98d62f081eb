/*
 * Turns a stream of snapshots and verdicts into one history batch per clock minute, plus one batch
 * for each finished incident. Samples add up in per-app and system totals under the lock; the
 * first snapshot from a different minute turns those totals into rows and hands them to the serial
 * queue. Tasks on that queue open the store when needed, write the backlog oldest first and roll
 * it up about hourly. Verdict events open and close episodes under the same lock, and a closed
 * episode that lasted long enough takes the same write path. After construction, the store, the
 * backlog and the roll-up time are touched only from queue tasks, so no disk work happens under
 * the lock.
 */
#include "QuorvelCore/History/HistoryRecorder.hpp"

#include "QuorvelCore/History/HistoryNumbers.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Verdict/Sentences.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace quorvel {

namespace {

// Most seconds one snapshot may stand for: after a gap of 600 s the rates are multiplied by 30,
// not 600, so a pause in sampling doesn't inflate the totals.
constexpr double longestStep = 30;
constexpr std::size_t topByMemory = 15;
// In nanoseconds of CPU per minute, so 50 ms; an app outside the top memory users is still
// recorded from this much upwards.
constexpr double notableCPU = 5e7;
constexpr double notableWrite = 1'000'000;
constexpr double rollUpEvery = 3600;

std::string historyKind(AppGroup::Kind kind)
{
    switch (kind) {
    case AppGroup::Kind::app:
        return "app";
    case AppGroup::Kind::macOS:
    case AppGroup::Kind::subsystem:
        return "macos";
    case AppGroup::Kind::unknown:
        return "unknown";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "unknown";
}

// The rule stored for an incident keyed by a finding id: the first non-empty part before a ":".
std::string ruleOfKey(const std::string& key)
{
    // Skips empty parts: ":heat:x" gives "heat". A key that is empty or holds nothing but colons
    // falls through to the fixed rule below. When no colon is left, the end of the string stands
    // in for one, which also ends the loop after that part.
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t colon = key.find(':', start);
        if (colon == std::string::npos)
            colon = key.size();
        if (colon > start)
            return key.substr(start, colon - start);
        start = colon + 1;
    }
    return "cpuCulprit";
}

} // namespace

HistoryRecorder::HistoryRecorder(std::shared_ptr<HistoryStore> store, const Clock& clock, HistoryLog log)
    : store_(std::move(store)), clock_(clock),
      log_(log ? std::move(log)
               : [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }),
      queue_("app.quorvel.history", SerialQueue::Priority::utility)
{
}

// Starts without a store; openStore() calls the opener from the queue when the first batch
// arrives, so constructing never waits for the store to open.
HistoryRecorder::HistoryRecorder(Opener open, Opened opened, const Clock& clock, HistoryLog log)
    : HistoryRecorder(std::shared_ptr<HistoryStore>(), clock, std::move(log))
{
    opener_ = std::move(open);
    opened_ = std::move(opened);
}

HistoryRecorder::~HistoryRecorder()
{
    // Queued tasks capture this, so the queue has to stop before the members they use are
    // destroyed. The current minute's totals are not flushed here; flushNow() does that.
    queue_.shutdown();
}

void HistoryRecorder::record(const Snapshot& snapshot, const Verdict& verdict)
{
    std::lock_guard guard(lock_);
    const std::int64_t whole = wholeNumber(snapshot.at);
    // Rounds down to the minute, also before 1970: 125 gives 120, and -5 gives -60, because the
    // second modulo makes the remainder 55 rather than -5.
    const std::int64_t minute = whole - ((whole % 60) + 60) % 60;
    // Must come before the new sample is added, or that sample would count in the old minute. The
    // test is for a different minute, not a later one, so a clock set back also flushes.
    if (minute_ && *minute_ != minute)
        flushLocked(*minute_);
    minute_ = minute;

    // Stays 0 for the first snapshot and when uptime hasn't advanced; such a sample still counts
    // in the averages and maxima but adds nothing to the totals built from rates.
    double dt = 0;
    if (lastUptime_ && snapshot.uptime - *lastUptime_ > 0)
        dt = std::min(snapshot.uptime - *lastUptime_, longestStep);
    lastUptime_ = snapshot.uptime;

    addApps(snapshot, dt);
    addSystem(snapshot.system, dt);
    recordEvents(verdict, snapshot.uptime);
}

void HistoryRecorder::addApps(const Snapshot& snapshot, double dt)
{
    for (const AppGroup& group : snapshot.apps) {
        auto found = apps_.find(group.id);
        // Name, kind and bundle path are taken from the first sighting in the minute; later
        // samples only add numbers.
        if (found == apps_.end()) {
            AppTotals totals;
            totals.record = {group.id, group.name, historyKind(group.kind), group.bundlePath};
            found = apps_.emplace(group.id, std::move(totals)).first;
        }
        AppTotals& totals = found->second;
        // Rates become amounts over dt: 50 percent of a core for 2 s adds 1e9 ns, and 2.5 W for 2
        // s adds 5000 mJ below.
        totals.cpuNS += group.cpuOfOneCore / 100 * dt * 1e9;
        totals.energyMJ += group.watts.value_or(0) * dt * 1000;
        totals.gpuNS += group.gpuPercent.value_or(0) / 100 * dt * 1e9;
        totals.diskWrite += group.diskWriteBps * dt;
        totals.memorySum += static_cast<double>(group.memory);
        totals.memoryMax = std::max(totals.memoryMax, group.memory);
        totals.samples += 1;
    }
}

void HistoryRecorder::addSystem(const SystemSample& sample, double dt)
{
    SystemTotals& s = system_;
    s.samples += 1;
    s.cpu += sample.cpu.total;
    s.user += sample.cpu.user;
    s.system += sample.cpu.system;
    s.load += sample.cpu.load1;
    s.memUsed += static_cast<double>(sample.memory.used);
    s.swap += static_cast<double>(sample.memory.swapUsed);
    s.compressed += static_cast<double>(sample.memory.compressed);
    // Pressure and thermal state keep the worst value of the minute, since an average of levels
    // would hide a short spike.
    s.pressure = std::max(s.pressure, static_cast<int>(sample.memory.pressure));
    s.thermal = std::max(s.thermal, static_cast<int>(sample.heat.thermal));
    // Optional readings carry their own count, so with 3 GPU readings in 10 samples the average
    // divides by 3.
    if (sample.gpu) {
        s.gpu += sample.gpu->percent;
        s.gpuSamples += 1;
    }
    if (sample.heat.cpuCelsius) {
        s.temp += *sample.heat.cpuCelsius;
        // The first reading sets the maximum outright, so readings below the field's starting
        // value still count.
        s.tempMax =
            s.tempSamples == 0 ? *sample.heat.cpuCelsius : std::max(s.tempMax, *sample.heat.cpuCelsius);
        s.tempSamples += 1;
    }
    if (auto fan = sample.heat.fastestFan())
        s.fanMax = std::max(s.fanMax, fan->rpm);
    if (sample.heat.systemWatts) {
        s.power += *sample.heat.systemWatts;
        s.powerSamples += 1;
    }
    // The battery fields hold the latest sample, not an average; a sample without a battery clears
    // them.
    s.battery = sample.battery ? std::optional<double>(sample.battery->percent) : std::nullopt;
    s.onBattery = sample.battery && sample.battery->onBattery;
    if (sample.network) {
        s.netIn += sample.network->inBps * dt;
        s.netOut += sample.network->outBps * dt;
    }
}

// The caller must hold lock_. Both totals are emptied before the early return, so a second flush
// with no new samples queues nothing.
void HistoryRecorder::flushLocked(std::int64_t minute)
{
    std::map<std::string, AppTotals> apps;
    apps.swap(apps_);
    SystemTotals s = system_;
    system_ = {};
    if (s.samples == 0)
        return;

    std::vector<const AppTotals*> byMemory;
    for (const auto& [key, totals] : apps)
        byMemory.push_back(&totals);
    // Ties keep the map's key order, so which apps make the cut doesn't vary between equal inputs.
    std::stable_sort(byMemory.begin(), byMemory.end(),
                     [](const AppTotals* a, const AppTotals* b) { return a->memoryMax > b->memoryMax; });

    std::vector<AppRecord> records;
    std::vector<MinuteSample> minutes;
    for (std::size_t i = 0; i < byMemory.size(); ++i) {
        const AppTotals& totals = *byMemory[i];
        // Beyond the first 15 by peak memory, an app is dropped only if both its CPU and its
        // writes are small; reaching either limit keeps it.
        if (i >= topByMemory && totals.cpuNS < notableCPU && totals.diskWrite < notableWrite)
            continue;
        MinuteSample sample;
        sample.appKey = totals.record.key;
        sample.t = minute;
        sample.cpuNS = wholeNumber(totals.cpuNS);
        sample.energyMJ = wholeNumber(totals.energyMJ);
        if (totals.gpuNS > 0)
            sample.gpuNS = wholeNumber(totals.gpuNS);
        sample.memAvg = wholeNumber(totals.memorySum / (totals.samples < 2 ? 1 : totals.samples));
        // Capped before the cast, because the unsigned maximum may not fit the signed column.
        sample.memMax = static_cast<std::int64_t>(std::min<std::uint64_t>(totals.memoryMax, INT64_MAX));
        sample.diskWrite = wholeNumber(totals.diskWrite);
        sample.source = 0;
        records.push_back(totals.record);
        minutes.push_back(std::move(sample));
    }

    // Never zero here, thanks to the early return above.
    const double n = s.samples;
    SystemMinute row;
    row.t = minute;
    row.cpu = s.cpu / n;
    row.user = s.user / n;
    row.system = s.system / n;
    row.load1 = s.load / n;
    row.memUsed = wholeNumber(s.memUsed / n);
    row.swapUsed = wholeNumber(s.swap / n);
    row.compressed = wholeNumber(s.compressed / n);
    row.pressure = s.pressure;
    row.thermal = s.thermal;
    if (s.gpuSamples > 0)
        row.gpu = s.gpu / s.gpuSamples;
    if (s.tempSamples > 0) {
        row.tempCPU = s.temp / s.tempSamples;
        row.tempMax = s.tempMax;
    }
    // Without a fan reading above 0 the column is left unset, so a stopped fan and no fan look the
    // same.
    if (s.fanMax > 0)
        row.fanMax = static_cast<int>(wholeNumber(s.fanMax));
    if (s.powerSamples > 0)
        row.powerW = s.power / s.powerSamples;
    row.battery = s.battery;
    row.onBattery = s.onBattery;
    row.netIn = wholeNumber(s.netIn);
    row.netOut = wholeNumber(s.netOut);

    // The write comes first: it opens the store that the roll-up needs and puts this minute in
    // place before it is summed. The roll-up is given the end of the flushed minute, not the
    // current time.
    queue_.async([this, batch = Batch{std::move(records), std::move(minutes), {}, {row}}, minute]() mutable {
        writeOrKeep(std::move(batch));
        rollUpIfDue(double(minute + 60));
    });
}

// Runs on the queue. If the opener returns nothing it is tried again with the next batch; once it
// succeeds the store is kept and the callback runs that one time.
HistoryStore* HistoryRecorder::openStore()
{
    if (store_ || !opener_)
        return store_.get();
    store_ = opener_(); // says why itself when it cannot
    if (!store_)
        return nullptr;
    if (opened_)
        opened_(store_);
    return store_.get();
}

void HistoryRecorder::writeOrKeep(Batch batch)
{
    // Joins the back of the backlog and writing goes from the front, so older batches are stored
    // first. A batch leaves only after its write succeeds; a failure ends the loop and the next
    // batch, minute or incident, tries again from the same place.
    unwritten_.push_back(std::move(batch));
    HistoryStore* store = openStore();
    while (store && !unwritten_.empty()) {
        const Batch& next = unwritten_.front();
        if (auto failure =
                store->write(next.apps, next.minutes, next.incidents, next.system, clock_.now())) {
            noteFailure("write", *failure, "keeping the minutes to write at the next one");
            break;
        }
        unwritten_.pop_front();
    }
    // Bounds memory while the store can't be opened or written. Incident batches count towards the
    // limit too.
    if (unwritten_.size() > maxUnwritten) {
        unwritten_.erase(unwritten_.begin(), unwritten_.end() - std::ptrdiff_t(maxUnwritten));
        noteFailure("keep", {0, "more unwritten minutes than history keeps"}, "dropping the oldest");
    }
}

void HistoryRecorder::noteFailure(const std::string& operation, const db::DatabaseError& error,
                                  const std::string& outcome)
{
    // The primary result code names the kind (disk full, read-only, damaged, busy); the same kind again says
    // nothing new, so it is logged once per run.
    if (!loggedFailures_.insert(operation + ":" + std::to_string(error.code & 0xff)).second)
        return;
    // The operation is part of the logged key, so a write failure doesn't silence a roll-up
    // failure with the same code. Codes 266 and 778 both reduce to 10 and count as one kind.
    const std::string what = operation == "rollUp" ? "roll up history"
                             : operation == "keep" ? "keep every minute"
                                                   : "write history";
    log_("Quorvel: couldn't " + what + " (" + error.message + "); " + outcome);
}

void HistoryRecorder::rollUpIfDue(double now)
{
    if (lastRollup_ && now - *lastRollup_ < rollUpEvery)
        return;
    if (!store_)
        return;
    // Set before the attempt, so a failure also waits the full hour instead of repeating every
    // minute.
    lastRollup_ = now;
    // A failed roll-up changed nothing; the next one, an hour on, covers the same hours again.
    if (auto failure = store_->rollUp(now))
        noteFailure("rollUp", *failure, "trying again in an hour");
}

void HistoryRecorder::recordEvents(const Verdict& verdict, double uptime)
{
    // Runs before the events are handled, so an episode that starts in this verdict gets its first
    // peak from a later one, and only while its finding is the primary.
    if (verdict.primary)
        if (auto found = open_.find(verdict.primary->id); found != open_.end())
            found->second.peak = std::max(found->second.peak, verdict.primary->score);

    std::vector<const Finding*> candidates;
    if (verdict.primary)
        candidates.push_back(&*verdict.primary);
    for (const Finding& finding : verdict.others)
        candidates.push_back(&finding);

    // Called with lock_ held, which guards the open episodes; finished incidents are only queued
    // from here.
    for (const VerdictEvent& event : verdict.events) {
        switch (event.kind) {
        case VerdictEvent::Kind::started: {
            const Finding* finding = nullptr;
            if (event.findingID)
                for (const Finding* candidate : candidates)
                    if (candidate->id == *event.findingID) {
                        finding = candidate;
                        break;
                    }
            // Falls back to matching the title when the event names no finding or an unlisted one.
            // The primary is first among the candidates, so it wins a tie.
            if (!finding)
                for (const Finding* candidate : candidates)
                    if (Sentences::startedTitle(*candidate) == event.title) {
                        finding = candidate;
                        break;
                    }
            Open entry;
            entry.title = event.title;
            entry.groupID = event.groupID;
            entry.start = event.at;
            entry.rule = "event";
            if (finding) {
                // Moves the start back to when the finding began: with uptime 500, since 440 and
                // an event at 10000, the episode starts at 9940.
                double back = uptime - finding->since;
                if (back > 0)
                    entry.start = event.at - back;
                entry.name = finding->groupName;
                entry.rule = ruleOfKey(finding->id);
            }
            // Keyed by the finding the event names, so that its own ended event closes it.
            std::string key =
                event.findingID ? *event.findingID : (finding ? finding->id : "event:" + event.title);
            open_.insert_or_assign(std::move(key), std::move(entry));
            break;
        }
        case VerdictEvent::Kind::ended: {
            auto closing = open_.end();
            if (event.findingID) {
                closing = open_.find(*event.findingID);
            } else {
                // An event that names no finding closes the earliest episode of its group.
                for (auto it = open_.begin(); it != open_.end(); ++it)
                    if (it->second.groupID == event.groupID &&
                        (closing == open_.end() || it->second.start < closing->second.start))
                        closing = it;
            }
            // No open episode matches, for instance because it began before this recorder existed,
            // so there is no start to record.
            if (closing == open_.end())
                break;
            Open entry = std::move(closing->second);
            // Erased before the length check, so an episode too short to record is still closed.
            open_.erase(closing);
            const double duration = event.at - entry.start;
            if (duration < minimumIncident)
                break;
            Incident incident;
            incident.start = entry.start;
            incident.end = event.at;
            incident.rule = entry.rule;
            incident.appKey = entry.groupID;
            incident.state = 1;
            if (entry.peak > 0)
                incident.peakValue = entry.peak;
            incident.peakMetric = "score";
            incident.title = Sentences::incidentTitle(entry.rule, entry.title, entry.name, duration);
            incident.source = 0;
            write(incident);
            break;
        }
        case VerdictEvent::Kind::normalStarted:
            break;
        case VerdictEvent::Kind::normalEnded: {
            // These events carry their own duration, so the start is worked out from it and no
            // open entry is needed.
            if (!event.normalDuration || *event.normalDuration < minimumIncident)
                break;
            Incident incident;
            incident.start = event.at - *event.normalDuration;
            incident.end = event.at;
            incident.rule = "normalBusy";
            incident.appKey = event.groupID;
            incident.state = 0;
            incident.title = event.title;
            incident.source = 0;
            write(incident);
            break;
        }
        }
    }
}

void HistoryRecorder::write(const Incident& incident)
{
    queue_.async([this, incident] { writeOrKeep(Batch{{}, {}, {incident}, {}}); });
}

void HistoryRecorder::flushNow()
{
    {
        // The lock covers only the flush and is released before the wait, so record() isn't held
        // up while queued writes finish. The minute stays set, so later samples from it go out in
        // another batch with the same time.
        std::lock_guard guard(lock_);
        if (minute_)
            flushLocked(*minute_);
    }
    queue_.drain();
}

} // namespace quorvel
