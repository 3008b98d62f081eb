#pragma once
// Turns the stream of sampler passes into the live rows of the history database: one row a minute for each
// app that mattered in that minute, one row a minute for the whole machine, and incidents for episodes the
// verdict raised that lasted at least three minutes. It also triggers the hourly roll-up.
//
// The running totals of the current minute live in memory; a minute is written when the wall-clock minute
// changes or on flushNow(). Every database write runs on the recorder's own queue ("app.quorvel.history"),
// so the sampler never waits for the database.

#include "Platform/Dispatch/SerialQueue.hpp"
#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelCore/History/AppRecord.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/History/Incident.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Verdict/Verdict.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

class HistoryRecorder {
public:
    // One app group within one minute.
    struct AppTotals {
        AppRecord record;
        double cpuNS = 0;
        double energyMJ = 0;
        double gpuNS = 0;
        double diskWrite = 0;
        double memorySum = 0;
        std::uint64_t memoryMax = 0;
        int samples = 0;
    };

    // The whole machine within one minute.
    struct SystemTotals {
        int samples = 0;
        double cpu = 0, user = 0, system = 0, load = 0;
        double memUsed = 0, swap = 0, compressed = 0;
        int pressure = 0;
        int thermal = 0;
        double gpu = 0;
        int gpuSamples = 0;
        double temp = 0;
        int tempSamples = 0;
        double tempMax = 0;
        double fanMax = 0;
        double power = 0;
        int powerSamples = 0;
        std::optional<double> battery;
        bool onBattery = false;
        double netIn = 0, netOut = 0;
    };

    // One incident in progress.
    struct Open {
        double start = 0;
        std::string title;
        std::optional<std::string> groupID;
        double peak = 0;
        std::optional<std::string> name;
        // The rule stored with the incident: the finding's rule, or "event" for an event no finding explains.
        std::string rule;
    };

    // An episode shorter than this (seconds) is not stored.
    static constexpr double minimumIncident = 180;

    // At most this many unwritten batches (minutes and incidents) wait in memory for the database to take
    // writes again: two hours of minutes. Beyond it the oldest are dropped.
    static constexpr std::size_t maxUnwritten = 120;

    // Opens the history database (saying why when it cannot); null when it cannot.
    using Opener = std::function<std::shared_ptr<HistoryStore>()>;
    // Hears the store that opened late, on the recorder's queue.
    using Opened = std::function<void(std::shared_ptr<HistoryStore> store)>;

    explicit HistoryRecorder(std::shared_ptr<HistoryStore> store, const Clock& clock = SystemClock::shared(),
                             HistoryLog log = {});
    // A recorder for a store that could not be opened (a full disk, say): `open` is tried again each time a
    // minute is written, the minutes waiting in memory meanwhile as they do for a store that refuses writes,
    // and `opened` hears the store once it opens.
    HistoryRecorder(Opener open, Opened opened, const Clock& clock = SystemClock::shared(), HistoryLog log = {});
    // Runs the writes already queued, then stops the queue.
    ~HistoryRecorder();
    HistoryRecorder(const HistoryRecorder&) = delete;
    HistoryRecorder& operator=(const HistoryRecorder&) = delete;

    // One sampler pass, on the sampler's queue: folds it into the current minute, writes the previous minute
    // when the minute changed, and turns the verdict's events into incidents. Never waits for the database.
    void record(const Snapshot& snapshot, const Verdict& verdict);
    // Writes the minute being gathered, then waits until every write queued so far has finished. Not to be
    // called on the recorder's queue.
    void flushNow();

    // The queue every database write runs on.
    SerialQueue& queue() { return queue_; }

    // Batches waiting for the database; read on the queue only (tests drain the queue first).
    std::size_t unwrittenCount() const { return unwritten_.size(); }

private:
    // What one write hands the store: a minute's apps, rows and machine row, or one incident.
    struct Batch {
        std::vector<AppRecord> apps;
        std::vector<MinuteSample> minutes;
        std::vector<Incident> incidents;
        std::vector<SystemMinute> system;
    };

    void flushLocked(std::int64_t minute);
    // On the queue: the store, opened now when it could not be before; null while it still cannot be.
    HistoryStore* openStore();
    // On the queue: writes the batches kept from failed writes, oldest first, then `batch`; keeps whatever
    // the database refuses for the next write.
    void writeOrKeep(Batch batch);
    // On the queue: one log line for the first failure of each kind of each operation.
    void noteFailure(const std::string& operation, const db::DatabaseError& error,
                     const std::string& outcome);
    void recordEvents(const Verdict& verdict, double uptime);
    void rollUpIfDue(double now);
    void write(const Incident& incident);
    void addApps(const Snapshot& snapshot, double dt);
    void addSystem(const SystemSample& system, double dt);

    // Touched only on the queue once constructed: null until a late open succeeds.
    std::shared_ptr<HistoryStore> store_;
    Opener opener_;
    Opened opened_;
    const Clock& clock_;

    std::mutex lock_;
    std::optional<std::int64_t> minute_;
    std::map<std::string, AppTotals> apps_;
    SystemTotals system_;
    std::optional<double> lastUptime_;
    std::map<std::string, Open> open_;

    // Touched only on the queue.
    std::optional<double> lastRollup_;
    std::deque<Batch> unwritten_;
    std::set<std::string> loggedFailures_;
    HistoryLog log_;

    // Last, so that it stops first and its remaining work still finds the members above.
    SerialQueue queue_;
};

} // namespace quorvel
