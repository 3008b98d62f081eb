#include "HistoryTestSupport.hpp"

#include "QuorvelCore/History/HistoryOpener.hpp"
#include "QuorvelCore/History/HistoryRecorder.hpp"
#include "QuorvelCore/Verdict/Sentences.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

const double M = 1'800'000'000.0 / 3600 * 3600; // a minute (and hour) start

AppGroup group(std::string id, std::uint64_t memory, double cpuOfOneCore = 0, double diskWriteBps = 0)
{
    AppGroup g;
    g.id = std::move(id);
    g.name = "Name of " + g.id;
    g.kind = AppGroup::Kind::app;
    g.memory = memory;
    g.cpuOfOneCore = cpuOfOneCore;
    g.diskWriteBps = diskWriteBps;
    return g;
}

Snapshot pass(double at, double uptime, std::vector<AppGroup> apps = {})
{
    Snapshot s;
    s.at = at;
    s.uptime = uptime;
    s.apps = std::move(apps);
    return s;
}

Finding finding(std::string id, RuleID rule, double since, std::optional<std::string> groupID = std::nullopt)
{
    Finding f;
    f.id = std::move(id);
    f.rule = rule;
    f.since = since;
    f.groupID = groupID;
    if (groupID)
        f.groupName = "Name of " + *groupID;
    f.score = 1;
    return f;
}

VerdictEvent started(double at, const Finding& f)
{
    return VerdictEvent::make(at, VerdictEvent::Kind::started, f.groupID, std::nullopt,
                              Sentences::startedTitle(f), "", std::nullopt, f.id);
}

VerdictEvent ended(double at, const Finding& f)
{
    return VerdictEvent::make(at, VerdictEvent::Kind::ended, f.groupID, std::nullopt, "ended", "",
                              std::nullopt, f.id);
}

Verdict verdict(std::vector<Finding> findings, std::vector<VerdictEvent> events)
{
    Verdict v;
    if (!findings.empty()) {
        v.primary = findings.front();
        v.others.assign(findings.begin() + 1, findings.end());
    }
    v.events = std::move(events);
    return v;
}

db::DatabaseRow row(HistoryStore& store, const std::string& sql, db::DatabaseArguments arguments = {})
{
    db::DatabaseRow found;
    store.read(
        [&](db::DatabaseConnection& c) { found = c.fetchRow(sql, arguments).value_or(db::DatabaseRow{}); });
    return found;
}

struct RecorderTest : ::testing::Test {
    std::shared_ptr<HistoryStore> store{memoryStore()};
    FakeClock clock{1000, M};
    HistoryRecorder recorder{store, clock};
};

BatterySample onBattery(double percent)
{
    BatterySample battery;
    battery.percent = percent;
    battery.onBattery = true;
    return battery;
}

} // namespace

TEST_F(RecorderTest, AMinuteIsWrittenWhenTheNextOneBegins)
{
    Snapshot first = pass(M + 1, 100, {group("a", 1000, 100, 1000)});
    first.system.cpu = {40, 30, 10, 2, {}};
    first.system.memory.used = 100;
    first.system.battery = onBattery(50);
    first.system.network = NetworkSample{1000, 10};
    Snapshot second = pass(M + 31, 130, {group("a", 3000, 100, 1000)});
    second.system.cpu = {20, 10, 10, 4, {}};
    second.system.memory.used = 300;
    second.system.memory.pressure = MemoryPressure::warning;
    second.system.battery = onBattery(49);
    second.system.network = NetworkSample{1000, 10};
    second.system.heat.fans = {{1200, 1000, 5000}, {2400, 1000, 5000}};
    recorder.record(first, {});
    recorder.record(second, {});
    recorder.queue().drain();
    EXPECT_EQ(store->rowCount(HistoryTable::sampleMinute), 0); // still the same minute

    recorder.record(pass(M + 65, 10'000, {group("a", 5, 100)}), {}); // after a stall: the step counts 30 s
    recorder.record(pass(M + 70, 9'000, {group("a", 5, 100)}), {});  // a step backwards counts nothing
    recorder.queue().drain();
    auto a =
        row(*store,
            "SELECT t, cpu_ns, mem_avg, mem_max, disk_write, energy_mj, gpu_ns, source FROM sample_minute");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a[0].integer(), M);
    EXPECT_EQ(a[1].integer(),
              30'000'000'000); // the first pass has no step; the second a 30 s step at one core
    EXPECT_EQ(a[2].integer(), 2000);
    EXPECT_EQ(a[3].integer(), 3000);
    EXPECT_EQ(a[4].integer(), 30'000);
    EXPECT_EQ(a[5].integer(), 0);
    EXPECT_TRUE(a[6].isNull());
    EXPECT_EQ(a[7].integer(), 0);
    auto s = row(*store,
                 "SELECT cpu_pct, load1, mem_used, mem_pressure, temp_cpu, fan_rpm_max, battery_pct, "
                 "on_battery, net_in, power_w FROM system_minute WHERE t = ?",
                 {std::int64_t(M)});
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s[0].real(), 30);
    EXPECT_EQ(s[1].real(), 3);
    EXPECT_EQ(s[2].integer(), 200);
    EXPECT_EQ(s[3].integer(), 1);
    EXPECT_TRUE(s[4].isNull()); // no temperature reading
    EXPECT_EQ(s[5].integer(), 2400);
    EXPECT_EQ(s[6].real(), 49); // the last pass of the minute
    EXPECT_EQ(s[7].integer(), 1);
    EXPECT_EQ(s[8].integer(), 30'000);
    EXPECT_TRUE(s[9].isNull());

    // flushNow writes the open minute and waits for it.
    recorder.flushNow();
    EXPECT_EQ(row(*store, "SELECT mem_avg, cpu_ns FROM sample_minute WHERE t = ?", {std::int64_t(M + 60)}),
              (db::DatabaseRow{5, 30'000'000'000LL}));
    recorder.flushNow(); // nothing new: writes nothing and still returns
    EXPECT_EQ(store->rowCount(HistoryTable::systemMinute), 2);
}

TEST_F(RecorderTest, RowsForTheFifteenLargestAndForBusyApps)
{
    std::vector<AppGroup> apps;
    for (int i = 0; i < 20; ++i)
        apps.push_back(group("g" + std::to_string(i), 1000 + i));
    apps.push_back(group("cpu", 1, 0.2));          // 0.2 % of a core for 30 s = 60 ms
    apps.push_back(group("writer", 1, 0, 40'000)); // 1.2 MB in 30 s
    apps.push_back(group("idle", 2, 0.1));
    recorder.record(pass(M, 100, apps), {});
    recorder.record(pass(M + 30, 130, apps), {});
    recorder.flushNow();
    std::vector<std::string> keys;
    store->read([&](db::DatabaseConnection& c) {
        auto rows =
            c.fetchAll("SELECT a.key FROM sample_minute s JOIN app a ON a.id = s.app_id ORDER BY a.key");
        for (auto& r : rows.value_or(std::vector<db::DatabaseRow>{}))
            keys.push_back(*r[0].text());
    });
    EXPECT_EQ(keys.size(), 17u);
    EXPECT_TRUE(std::count(keys.begin(), keys.end(), "cpu"));
    EXPECT_TRUE(std::count(keys.begin(), keys.end(), "writer"));
    EXPECT_FALSE(std::count(keys.begin(), keys.end(), "idle"));
    EXPECT_FALSE(std::count(keys.begin(), keys.end(), "g4")); // the five smallest of the twenty
    EXPECT_TRUE(std::count(keys.begin(), keys.end(), "g5"));
}

TEST_F(RecorderTest, IncidentsPairEachEndingWithItsOwnFinding)
{
    auto cpu = finding("cpuCulprit:app:/Mail", RuleID::cpuCulprit, 40, "app:/Mail");
    auto memory = finding("memoryPressure", RuleID::memoryPressure, 100);
    auto heat = finding("heat", RuleID::heat, 200);
    heat.fansOnly = true;
    const double t = M + 100;
    // The CPU finding began 60 s before the pass that reported it.
    recorder.record(pass(t, 100), verdict({cpu}, {started(t, cpu)}));
    cpu.score = 7;
    recorder.record(pass(t + 100, 200), verdict({cpu, memory}, {started(t + 100, memory)}));
    recorder.record(pass(t + 200, 300), verdict({heat, cpu, memory}, {started(t + 200, heat)}));
    // Heat ends first: it must close the heat episode, not the memory one that started earlier.
    recorder.record(pass(t + 500, 600), verdict({cpu, memory}, {ended(t + 500, heat)}));
    recorder.record(pass(t + 620, 720), verdict({cpu}, {ended(t + 620, memory)}));
    recorder.record(pass(t + 660, 760), verdict({}, {ended(t + 660, cpu)}));
    recorder.flushNow();

    auto incidents = store->incidents(M, M + 3600);
    ASSERT_EQ(incidents.size(), 3u);
    EXPECT_EQ(incidents[0].rule, "cpuCulprit");
    EXPECT_EQ(incidents[0].start, t - 60);
    EXPECT_EQ(incidents[0].end, t + 660);
    EXPECT_EQ(incidents[0].title, "Name of app:/Mail used a lot of CPU for 12 minutes");
    EXPECT_EQ(incidents[0].peakValue, 7);
    EXPECT_EQ(incidents[0].state, 1);
    EXPECT_EQ(incidents[1].rule, "memoryPressure");
    EXPECT_EQ(incidents[1].end, t + 620);
    EXPECT_EQ(incidents[1].title, "Memory ran low for 10 minutes");
    EXPECT_EQ(incidents[2].rule, "heat");
    EXPECT_EQ(incidents[2].end, t + 500);
    EXPECT_EQ(incidents[2].title, "The fans ran fast for 7 minutes");
}

TEST_F(RecorderTest, ShortEpisodesUnknownTitlesAndNormalWork)
{
    auto memory = finding("memoryPressure", RuleID::memoryPressure, 0);
    auto unknown =
        VerdictEvent::make(M, VerdictEvent::Kind::started, std::nullopt, std::nullopt, "Something odd", "");
    auto unknownEnd =
        VerdictEvent::make(M + 180, VerdictEvent::Kind::ended, std::nullopt, std::nullopt, "", "");
    auto normal = VerdictEvent::make(M + 400, VerdictEvent::Kind::normalEnded, std::string("macos.Spotlight"),
                                     std::nullopt, "Spotlight indexed your files", "", 600.0);
    auto briefNormal = VerdictEvent::make(M + 400, VerdictEvent::Kind::normalEnded, std::nullopt,
                                          std::nullopt, "Brief", "", 179.0);
    recorder.record(pass(M, 0), verdict({memory}, {started(M, memory), unknown}));
    // 179 s: dropped. An ending without a finding id closes the earliest episode of its group.
    recorder.record(pass(M + 179, 179), verdict({}, {ended(M + 179, memory)}));
    recorder.record(pass(M + 180, 180), verdict({}, {unknownEnd}));
    recorder.record(pass(M + 400, 400), verdict({}, {normal, briefNormal}));
    recorder.flushNow();
    auto incidents = store->incidents(M - 3600, M + 3600);
    ASSERT_EQ(incidents.size(), 2u);
    EXPECT_EQ(incidents[0].start, M - 200);
    EXPECT_EQ(incidents[0].rule, "normalBusy");
    EXPECT_EQ(incidents[0].state, 0);
    EXPECT_EQ(incidents[0].title, "Spotlight indexed your files");
    EXPECT_EQ(incidents[1].rule, "event");
    EXPECT_EQ(incidents[1].title, "Something odd");
    EXPECT_EQ(incidents[1].duration(), 180);
    EXPECT_FALSE(incidents[1].peakValue);
}

TEST_F(RecorderTest, RollsUpAtTheFirstMinuteAndThenHourly)
{
    auto mark = [&] { return store->meta("last_rollup_hour"); };
    recorder.record(pass(M + 3000, 1), {});
    recorder.record(pass(M + 3060, 2), {}); // minute M+3000 written, roll-up at M+3060
    recorder.queue().drain();
    EXPECT_EQ(mark(), std::to_string(std::int64_t(M)));
    recorder.record(pass(M + 3700, 3), {}); // flush at M+3120: only 60 s later, no roll-up
    recorder.queue().drain();
    EXPECT_EQ(mark(), std::to_string(std::int64_t(M)));
    recorder.record(pass(M + 6660, 4), {}); // flush of minute M+3660 at M+3720: still under an hour
    recorder.record(pass(M + 6720, 5), {}); // flush of minute M+6660 at M+6720: 3660 s later
    recorder.queue().drain();
    EXPECT_EQ(mark(), std::to_string(std::int64_t(M + 3600)));
}

// A database that refuses writes (a full disk, say) loses no minute while it recovers in time: the recorder
// says so once, keeps the minutes and writes them, in order, with the next minute the database takes.
TEST(RecorderFaults, AFailedWriteIsLoggedOnceAndItsMinuteWrittenAtTheNextFlush)
{
    TempFolder folder;
    const std::string path = (folder.path / "history.sqlite").string();
    db::DatabaseError error;
    std::shared_ptr<HistoryStore> store = HistoryStore::open(path, error);
    ASSERT_TRUE(store) << error.message;
    auto injector = db::DatabaseConnection::open(path, {}, error);
    ASSERT_TRUE(injector);
    auto refuseWrites = [&](bool refuse) {
        ASSERT_FALSE(injector->executeScript(
            refuse
                ? "CREATE TRIGGER refuse BEFORE INSERT ON system_minute BEGIN SELECT RAISE(ABORT, 'database "
                  "or disk is full'); END"
                : "DROP TRIGGER refuse"));
    };
    auto systemMinutes = [&] { return store->rowCount(HistoryTable::systemMinute); };

    FakeClock clock{1000, M};
    std::vector<std::string> lines;
    HistoryRecorder recorder(store, clock, [&](const std::string& line) { lines.push_back(line); });
    refuseWrites(true);
    for (int i = 0; i < 3; ++i) // minutes M and M + 60 are flushed and refused
        recorder.record(pass(M + 60 * i, 100 + 60 * i, {group("a", 1000, 10)}), {});
    recorder.queue().drain();
    EXPECT_EQ(systemMinutes(), 0);
    EXPECT_EQ(recorder.unwrittenCount(), 2u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Quorvel: couldn't write history (database or disk is full)", 0), 0u)
        << lines[0];

    refuseWrites(false);
    recorder.record(pass(M + 180, 280, {group("a", 1000, 10)}), {}); // flushes M + 120, and the two kept
    recorder.queue().drain();
    EXPECT_EQ(recorder.unwrittenCount(), 0u);
    EXPECT_EQ(systemMinutes(), 3);
    EXPECT_EQ(store->rowCount(HistoryTable::sampleMinute), 3);
    EXPECT_EQ(lines.size(), 1u);

    // Memory stays bounded while the database stays closed: the oldest minutes go, and that is said once.
    refuseWrites(true);
    for (std::size_t i = 0; i < HistoryRecorder::maxUnwritten + 5; ++i)
        recorder.record(pass(M + 240 + 60 * double(i), 340 + 60 * double(i)), {});
    recorder.queue().drain();
    EXPECT_EQ(recorder.unwrittenCount(), HistoryRecorder::maxUnwritten);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("dropping the oldest"), std::string::npos) << lines[1];
}

// History that could not open at launch (the disk full) used to stay off for the whole run, without a word.
// Now the failure is said once, the minutes wait in memory, and the store is opened again each time a minute
// is written: once it can be, the kept minutes are written in order from that boundary on. Here the folder
// of the database is a file at first, so that opening fails on the real file system, then a folder.
TEST(RecorderFaults, AStoreThatCouldNotOpenIsOpenedAtALaterMinute)
{
    TempFolder folder;
    const std::filesystem::path support = folder.path / "support";
    { std::ofstream(support) << "in the way"; }
    std::vector<std::string> lines;
    auto logged = [&](const std::string& line) { lines.push_back(line); };
    HistoryOpener opener((support / "history.sqlite").string(), logged);
    std::atomic<int> attempts = 0;
    auto open = [&] {
        ++attempts;
        return opener();
    };
    EXPECT_EQ(open(), nullptr); // the app's own attempt at launch
    std::shared_ptr<HistoryStore> opened;
    FakeClock clock{1000, M};
    HistoryRecorder recorder(open, [&](std::shared_ptr<HistoryStore> store) { opened = std::move(store); },
                             clock, logged);
    for (int i = 0; i < 4; ++i) // minutes M, M + 60 and M + 120 are flushed while it cannot open
        recorder.record(pass(M + 60 * i, 100 + 60 * i, {group("a", 1000, 10)}), {});
    recorder.queue().drain();
    EXPECT_EQ(attempts, 4) << "once a minute, not once a pass";
    EXPECT_EQ(recorder.unwrittenCount(), 3u);
    EXPECT_EQ(opened, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Quorvel: couldn't open history at " + (support / "history.sqlite").string() + " (", 0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find("); keeping the minutes in memory and trying again each minute"), std::string::npos);

    std::filesystem::remove(support);
    std::filesystem::create_directory(support);
    recorder.record(pass(M + 60 * 3 + 30, 300, {group("a", 1000, 10)}), {}); // same minute: no attempt
    recorder.queue().drain();
    EXPECT_EQ(attempts, 4);
    recorder.record(pass(M + 60 * 4, 330, {group("a", 1000, 10)}), {}); // the next boundary
    recorder.queue().drain();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(recorder.unwrittenCount(), 0u);
    EXPECT_EQ(opened->rowCount(HistoryTable::systemMinute), 4);
    EXPECT_EQ(opened->rowCount(HistoryTable::sampleMinute), 4);
    EXPECT_EQ(lines.size(), 1u);
}
