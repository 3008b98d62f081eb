/*
 * Checks the import of macOS's PowerLog into the history. Each test gets a small log database and
 * an importer wired to feature flags and to a list that collects log lines. prepare turns log rows
 * into apps, minute samples and incidents without a store, incidents groups one app's busy rows
 * into episodes, and run does the whole job: it reads the file, writes the result, moves the
 * roll-up mark back and records the imported span. The import stops at the installation, where the
 * live recorder takes over, and a later run answers from the recorded span.
 */
#include "HistoryTestSupport.hpp"

#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/History/PowerLogImporter.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Falls on a full hour, so the first imported hour and the roll-up mark can be compared with it
// exactly.
constexpr double T0 = 1699920000;
// 26 hours of log are enough to import, while 23.9 are refused below. The extra 30 s put the
// installation in the middle of a minute, which shows on which side that minute ends up.
constexpr double installed = T0 + 26 * 3600 + 30;

// Member order matters: settings_ lives in folder_, flags_ is built from settings_, and importer_
// from flags_. Both log callbacks append to logged_, so it is declared before their owners and
// outlives them.
class PowerLogImportTest : public ::testing::Test {
protected:
    PowerLogImportTest()
        : settings_(folder_.path / "settings.json"),
          flags_(settings_, [this](const std::string& line) { logged_.push_back(line); }),
          importer_(
              ProcessGuide::empty(), flags_,
              [](const std::string& id) -> std::optional<std::pair<std::string, std::optional<std::string>>> {
                  // The one bundle id this lookup can name. For the others the importer gets
                  // nullopt and has to do without a name and path from here.
                  if (id == "com.example.mail")
                      return std::pair{std::string("Mail"), std::optional<std::string>("/apps/mail.desktop")};
                  return std::nullopt;
              },
              [this](const std::string& line) { logged_.push_back(line); })
    {
        logPath_ = (folder_.path / "log.sqlite").string();
        loadFixture("PowerLog/import.sql", logPath_);
    }

    TempFolder folder_;
    SettingsStore settings_;
    std::vector<std::string> logged_;
    FeatureFlags flags_;
    PowerLogImporter importer_;
    std::string logPath_;
};

// One log row with cpu seconds used between start and end. When cpu equals end - start, one core
// was fully busy.
PowerLogRow busy(double start, double end, double cpu, std::string source = "com.example.app")
{
    PowerLogRow row;
    row.start = start;
    row.end = end;
    row.cpuSeconds = cpu;
    row.bundleID = std::move(source);
    return row;
}

std::vector<double> episodeMinutes(const std::vector<Incident>& incidents)
{
    std::vector<double> minutes;
    for (const auto& incident : incidents)
        minutes.push_back(incident.duration() / 60);
    return minutes;
}

} // namespace

TEST_F(PowerLogImportTest, SpreadsRowsOverWholeMinutesBeforeInstallation)
{
    const double ten = 1699956000; // 10:00:00
    // CPU is spread evenly over a row: 9 s in 90 s is 0.1 s per second, so the 30 s before 10:01
    // get 3 s and the next minute gets 6 s. The cut row runs at the same rate, and just its 30 s
    // before 11:00 are kept.
    auto prepared = importer_.prepare(
        {
            busy(ten + 30, ten + 120, 9),                                  // 3 s to 10:00, 6 s to 10:01
            busy(ten + 3600 - 30, ten + 3600 + 90, 12, "com.example.cut"), // installation at 11:00:30
            busy(ten, ten + 60, 0.04, "com.example.idle"),                 // too little for a minute row
        },
        ten + 3600 + 30);
    // Comparing a whole map ignores the order of the minutes and also fails on an app or minute
    // that should not be there.
    std::map<std::pair<std::string, std::int64_t>, std::int64_t> cpu;
    for (const auto& m : prepared.minutes) {
        cpu[{m.appKey, m.t}] = m.cpuNS;
        EXPECT_EQ(m.source, 1);
        EXPECT_TRUE(m.energyMJ && m.diskRead && m.diskWrite && m.wakeups);
    }
    using Key = std::pair<std::string, std::int64_t>;
    EXPECT_EQ(cpu, (std::map<Key, std::int64_t>{{{"com.example.app", ten}, 3'000'000'000},
                                                {{"com.example.app", ten + 60}, 6'000'000'000},
                                                // The minute in which the app was installed belongs to the
                                                // live recorder, so the import stops a minute before it.
                                                {{"com.example.cut", ten + 3540}, 3'000'000'000}}));
    EXPECT_EQ(prepared.apps.size(), 3u); // the idle app is still named
}

TEST_F(PowerLogImportTest, BusyEpisodes)
{
    const double nine = 1699952400; // 09:00
    struct Case {
        const char* label;
        std::vector<PowerLogRow> rows;
        std::vector<double> minutes;
    };
    // Together the cases bound the rules: an episode needs at least 600 s, a gap of 120 s is
    // bridged, and one of 360 s is not. In the last case the 440 s between busy rows end the first
    // episode at 11 minutes, and the second lasts 700 s.
    const Case cases[] = {
        {"a quiet row inside a 120 s gap does not split",
         {busy(nine, nine + 360, 360), busy(nine + 420, nine + 480, 1), busy(nine + 480, nine + 720, 240)},
         {12}},
        {"a 360 s gap splits, both too short",
         {busy(nine, nine + 360, 360), busy(nine + 720, nine + 1200, 480)},
         {}},
        {"exactly 600 s", {busy(nine, nine + 600, 600)}, {10}},
        {"599 s", {busy(nine, nine + 599, 599)}, {}},
        // Rows come ordered by start only: a short row inside a long one must not pull the end back.
        {"an overlapping shorter row keeps the end",
         {busy(nine, nine + 900, 900), busy(nine + 100, nine + 200, 100)},
         {15}},
        {"a quiet row after a long gap ends it",
         {busy(nine, nine + 660, 660), busy(nine + 1000, nine + 1060, 1),
          busy(nine + 1100, nine + 1800, 700)},
         {11, 700.0 / 60}},
    };
    AppRecord app{"com.example.app", "Example", "app", "/apps/example.desktop"};
    for (const auto& c : cases)
        EXPECT_EQ(episodeMinutes(PowerLogImporter::incidents(app, "Example", c.rows)), c.minutes) << c.label;

    // 540 s of CPU in 600 s is 90 % of a core. That still counts as busy and becomes the peak
    // value.
    auto found = PowerLogImporter::incidents(app, "Example", {busy(nine, nine + 600, 540)});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].rule, "cpuCulprit");
    EXPECT_EQ(found[0].state, 1);
    EXPECT_DOUBLE_EQ(*found[0].peakValue, 90);
    EXPECT_EQ(found[0].peakMetric, "cpu_pct");
    EXPECT_EQ(found[0].title, "Example worked hard for 10 minutes");
    EXPECT_EQ(found[0].bundlePath, "/apps/example.desktop");
}

TEST_F(PowerLogImportTest, MacOSGroupsShareARecordButKeepTheirLabels)
{
    const double nine = 1699952400;
    // The rows overlap almost completely and would merge into one 710 s episode if taken together.
    // They stay two incidents because each launchd name is followed separately, although both
    // belong to the single macos record.
    PowerLogRow a = busy(nine, nine + 700, 700), b = busy(nine + 10, nine + 710, 700);
    a.bundleID = b.bundleID = std::nullopt;
    a.launchdName = "com.apple.mds";
    b.launchdName = "com.apple.backupd";
    auto prepared = importer_.prepare({a, b}, nine + 7200);
    ASSERT_EQ(prepared.apps.size(), 1u);
    EXPECT_EQ(prepared.apps[0].key, "macos");
    ASSERT_EQ(prepared.incidents.size(), 2u);
    // 700 s is 11.67 minutes, rounded to 12. The title shows the last part of the launchd name.
    EXPECT_EQ(prepared.incidents[0].title, "mds was busy for 12 minutes");
    EXPECT_EQ(prepared.incidents[1].title, "backupd was busy for 12 minutes");
    EXPECT_EQ(prepared.incidents[0].rule, "normalBusy.macos");
    EXPECT_EQ(prepared.incidents[0].state, 0);
    // Spotlight has wording of its own, so the label "mds" does not appear in the title.
    EXPECT_EQ(PowerLogImporter::title({"macos.Spotlight", "Spotlight", "macos", {}}, "mds", 5),
              "Spotlight indexed your files for 5 minutes");
}

TEST_F(PowerLogImportTest, ImportsOnceAndRollsUpHoursAlreadyPassed)
{
    auto store = memoryStore();
    // The live recorder has already rolled up to the installation hour.
    ASSERT_FALSE(store->rollUp(installed + 120));
    // The installation is 30 s past the hour, so this is T0 + 26 h. The imported minutes land
    // before this mark, and later roll-ups would pass them by if the import did not move it back.
    const std::int64_t installHour = std::int64_t(installed) / 3600 * 3600;
    ASSERT_EQ(store->meta("last_rollup_hour"), std::to_string(installHour));

    auto result = importer_.run(*store, logPath_, installed, installed + 600);
    ASSERT_TRUE(std::holds_alternative<PowerLogImporter::Outcome>(result));
    auto outcome = std::get<PowerLogImporter::Outcome>(result);
    EXPECT_EQ(outcome.rows, 5);
    EXPECT_EQ(outcome.minuteRows, 29);
    EXPECT_EQ(outcome.incidents, 2);
    EXPECT_EQ(outcome.from, T0);
    EXPECT_EQ(outcome.until, installed);
    EXPECT_EQ(store->meta("powerlog_from"), "1699920000");
    EXPECT_EQ(store->meta("powerlog_until"), std::to_string(std::int64_t(installed)));
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_EQ(logged_[0],
              "Quorvel: imported 5 PowerLog rows (26 h) as 29 minute rows; columns bundle=BundleId "
              "cpu=cpu_time end=timestampEnd energy=energy launchd=LaunchdName "
              "table=PLCoalitionAgent_EventInterval_CoalitionInterval time=timestamp");
    // Source 1 restricts the count to imported rows, the ones a minute total in the outcome must
    // match.
    EXPECT_EQ(store->rowCount(HistoryTable::sampleMinute, 1), 29);
    // Nothing lands in the minute the live recorder owns.
    EXPECT_EQ(
        store->series(HistoryMetric::cpu, installHour, installed + 600, 60, std::nullopt, installed).size(),
        0u);

    auto incidents = store->incidents(T0, installed);
    ASSERT_EQ(incidents.size(), 2u);
    EXPECT_EQ(incidents[0].title, "Mail worked hard for 15 minutes");
    EXPECT_EQ(incidents[0].appName, "Mail");
    EXPECT_EQ(incidents[1].title, "mds was busy for 12 minutes");

    // The roll-up mark went back to the import's first hour, so the imported hours reach the hour table.
    EXPECT_EQ(store->meta("last_rollup_hour"), "1699920000");
    ASSERT_FALSE(store->rollUp(installed + 3600));
    // The last argument sets the present eight days after the installation. These hours are then
    // beyond the week of minutes, so the read has to be answered from the hour rows.
    auto hours =
        store->series(HistoryMetric::cpu, T0, installed, 3600, "com.example.mail", installed + 8 * 86400);
    ASSERT_FALSE(hours.empty());
    EXPECT_EQ(hours[0], (SeriesPoint{T0, 900}));

    // A later launch only reports the stored span.
    logged_.clear();
    auto again = importer_.run(*store, logPath_, installed, installed + 9000);
    // No log rows are read and no incidents added this time. The 29 is the number of imported
    // minutes already stored, and the span is the one recorded by the first run.
    EXPECT_EQ(std::get<PowerLogImporter::Outcome>(again),
              (PowerLogImporter::Outcome{0, 29, 0, T0, installed, {}}));
    EXPECT_TRUE(logged_.empty());
}

TEST_F(PowerLogImportTest, GivingUp)
{
    struct Case {
        const char* label;
        std::string path;
        double installedAt;
        PowerLogFailure failure;
        bool switchedOff;
        bool logsSkipped;
    };
    auto missingColumns = (folder_.path / "columns.sqlite").string();
    loadFixture("PowerLog/columns-missing.sql", missingColumns);
    // Missing columns and a log with nothing before the installation switch the flag off, while an
    // unreadable file or too short a log leaves it on. 86040 s / 3600 is 23.9 h, just under a day.
    const Case cases[] = {
        {"missing log",
         (folder_.path / "none.sqlite").string(),
         installed,
         {PowerLogFailure::Kind::unreadable},
         false,
         true},
        {"missing columns", missingColumns, installed, {PowerLogFailure::Kind::columnsMissing}, true, true},
        {"nothing before installation", logPath_, T0 - 1, PowerLogFailure::tooLittle(0), true, false},
        {"23.9 hours", logPath_, T0 + 86040, PowerLogFailure::tooLittle(23.9), false, true},
    };
    for (const auto& c : cases) {
        // Without the reset, a flag switched off by one case would make the next one fail with
        // flagOff before it reached its own reason.
        flags_.resetSession();
        logged_.clear();
        auto store = memoryStore();
        auto result = importer_.run(*store, c.path, c.installedAt, c.installedAt + 60);
        ASSERT_TRUE(std::holds_alternative<PowerLogFailure>(result)) << c.label;
        EXPECT_EQ(std::get<PowerLogFailure>(result), c.failure) << c.label;
        // A failed attempt is recorded as "0" and leaves no minutes behind. That differs from the
        // flag being off, where the value stays unset.
        EXPECT_EQ(store->meta("powerlog_until"), "0") << c.label;
        EXPECT_EQ(store->rowCount(HistoryTable::sampleMinute), 0) << c.label;
        EXPECT_EQ(flags_.isOn(FeatureFlag::powerlogImport), !c.switchedOff) << c.label;
        // Looks through the whole list because flags_ logs to it as well, so the message need not
        // be the first line.
        bool skipped = std::any_of(logged_.begin(), logged_.end(), [&](const std::string& line) {
            return line ==
                   "Quorvel: PowerLog import skipped (" + c.failure.description() + "). History starts now.";
        });
        EXPECT_EQ(skipped, c.logsSkipped) << c.label;
    }
    EXPECT_EQ(PowerLogFailure::tooLittle(23.9).description(), "tooLittle(hours: 23.9)");

    flags_.turnOffForSession(FeatureFlag::powerlogImport, "test");
    auto store = memoryStore();
    // The log is readable and long enough, as the import test shows, so the flag is the one thing
    // that can stop this run. It stops before recording a span.
    EXPECT_EQ(std::get<PowerLogFailure>(importer_.run(*store, logPath_, installed, installed)).kind,
              PowerLogFailure::Kind::flagOff);
    EXPECT_FALSE(store->meta("powerlog_until"));
}
