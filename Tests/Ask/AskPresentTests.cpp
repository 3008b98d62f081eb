/*
 * Checks the wording and sources of the memory, battery, storage, network and right-now answers.
 * The tests fill a Snapshot, add a history store or a verdict where the answer draws on one, and
 * call the answer method on an engine directly, so question routing plays no part. Many inputs sit
 * on or right beside the value where the wording changes, so an input and its expected text have
 * to be changed together. The clock and time zone are pinned, which keeps hours in the source
 * labels the same on any machine.
 */
#include "AskTestSupport.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Binary gigabytes, because the memory sentence counts in them: 12 * GB has to print as "12.0 GB".
// The storage test uses plain decimal numbers instead, where 50'000'000'000 bytes print as "50
// GB".
constexpr std::uint64_t GB = 1024ull * 1024 * 1024;

// Gives the caller a store of its own, so minutes written by one case never show up in another.
std::shared_ptr<HistoryStore> emptyStore()
{
    db::DatabaseError error;
    return std::shared_ptr<HistoryStore>(HistoryStore::inMemory(error));
}

// A store whose last minutes before `now` were recorded at these pressures, newest last.
std::shared_ptr<HistoryStore> pressures(int normal, int warning, int critical, double now = askedAt())
{
    auto store = emptyStore();
    std::vector<SystemMinute> minutes;
    // Integer division drops the seconds, then the start moves back one minute per sample. With
    // `now` at 15:10 and 120 samples, the first minute is 13:10 and the last 15:09, so none lies
    // in the future.
    std::int64_t t = static_cast<std::int64_t>(now) / 60 * 60 - 60 * (normal + warning + critical);
    // `t` runs on across the three levels, so the minutes are consecutive and no two share a time.
    // Normal minutes come first and critical ones last.
    for (int level : {0, 1, 2})
        for (int i = 0; i < (level == 0 ? normal : level == 1 ? warning : critical); ++i) {
            SystemMinute minute;
            minute.t = t;
            minute.pressure = level;
            minutes.push_back(minute);
            t += 60;
        }
    // write() returns something that tests false on success. EXPECT is used because gtest's ASSERT
    // macros return without a value and don't compile in a function that returns one.
    EXPECT_FALSE(store->write({}, {}, {}, minutes, now));
    return store;
}

Snapshot withMemory()
{
    Snapshot snapshot;
    snapshot.system.memory.used = 12 * GB;
    snapshot.system.memory.total = 16 * GB;
    return snapshot;
}

} // namespace

// Runs the memory answer over rising amounts of history. Below 120 recorded minutes there is no
// judgement and the current use leads; from 120 on the judgement leads and the current use closes
// the text.
TEST(AskPresent, MemoryJudgesTheWatchedWeek)
{
    const std::string nowSentence = "Right now 12.0 GB of 16.0 GB is in use.";
    struct Case {
        const char* what;
        std::shared_ptr<HistoryStore> store;
        std::string text;
    };
    // The counts sit on the limits. 6 critical of 120 minutes is exactly 5% and already gives
    // "Yes". 19 warning plus 5 critical is 24 of 120, or 20% under pressure, while the critical
    // part alone is about 4.2% and stays below that limit. The week has 7 * 24 * 60 = 10080
    // minutes, 100 of them at warning, which leaves 99% comfortable.
    const Case cases[] = {
        {"no history", nullptr,
         nowSentence + " Quorvel needs a few hours of history before it can say whether this Mac has enough "
                       "memory."},
        {"119 minutes", pressures(119, 0, 0),
         nowSentence + " Quorvel needs a few hours of history before it can say whether this Mac has enough "
                       "memory."},
        {"120 minutes, 5% critical", pressures(114, 0, 6),
         "Yes, more memory would help. Over the about 2 hours Quorvel has watched, memory was badly short 5% "
         "of "
         "the time. " +
             nowSentence},
        {"20% pressured", pressures(96, 19, 5),
         "It's tight. Over the about 2 hours Quorvel has watched, memory was under pressure 20% of the time, "
         "so "
         "closing a heavy app helps on busy days. " +
             nowSentence},
        {"a whole week, comfortable", pressures(10080 - 100, 100, 0),
         "No. Over the about 168 hours Quorvel has watched, memory was comfortable 99% of the time. " +
             nowSentence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AskAnswer answer = askEngine(withMemory(), c.store).memory();
        EXPECT_EQ(answer.text, c.text);
        ASSERT_EQ(answer.sources.size(), 1u);
        // The source has to match the kind of answer: a judgement rests on history, a bare reading
        // on the current sample. The opening word tells the two apart, so a new judgement wording
        // needs its prefix added here.
        bool judged = c.text.starts_with("Yes") || c.text.starts_with("It's") || c.text.starts_with("No.");
        EXPECT_EQ(answer.sources[0].label, judged ? "From History, the last 7 days" : "Memory, right now");
    }
}

TEST(AskPresent, BatteryChargeEnergyAndHealth)
{
    const double fourPM = local(2026, 12, 16, 16);
    auto store = emptyStore();
    auto used = [&](std::string key, std::int64_t energy, std::int64_t t) {
        MinuteSample sample;
        sample.appKey = std::move(key);
        sample.t = t;
        sample.energyMJ = energy;
        return sample;
    };
    // Noon lies after the 11:30 unplugging and within the 24 hours before 16:00, so both history
    // windows below contain these samples.
    const std::int64_t lunch = static_cast<std::int64_t>(local(2026, 12, 16, 12));
    // The energies add up to 1000, which makes the shares 60%, 30% and 10%. Idle used nothing and
    // must not be named.
    ASSERT_FALSE(store->write(
        {{"a", "Safari", "app", "/Applications/Safari.app"},
         {"b", "Mail", "app", {}},
         {"c", "Music", "app", {}},
         {"d", "Idle", "app", {}}},
        {used("a", 600, lunch), used("b", 300, lunch), used("c", 100, lunch), used("d", 0, lunch)}, {}, {},
        fourPM));

    // 54.5 has to round up to 55% and 91.4 down to 91%. Arguments left out stay nullopt, meaning
    // no time estimate or no known moment of unplugging.
    auto battery = [](bool onBattery, std::optional<int> minutes = std::nullopt,
                      std::optional<double> unplugged = std::nullopt) {
        BatterySample sample;
        sample.percent = 54.5;
        sample.onBattery = onBattery;
        sample.minutesToEmpty = minutes;
        sample.unpluggedAt = unplugged;
        sample.healthPercent = 91.4;
        return sample;
    };
    struct Case {
        const char* what;
        std::optional<BatterySample> battery;
        std::shared_ptr<HistoryStore> store;
        std::string text;
        std::string source;
    };
    // An estimate of 0 minutes counts as no estimate, while 135 prints as 2 h 15 m. The plugged-in
    // label reads 16:00–16:00 because its window is a full day and both ends fall on the same
    // hour. With no energy on record the source falls back to the battery reading.
    const Case cases[] = {
        {"no battery", std::nullopt, store, "This Mac has no battery.", "Your Mac, right now"},
        {"plugged in", battery(false), store,
         "Your Mac is plugged in, at 55%. Over the last 24 hours, the most energy went to Safari (60%), Mail "
         "(30%), Music (10%). Battery health is 91%.",
         "From History, 16:00–16:00"},
        {"on battery, no estimate", battery(true, 0), nullptr,
         "The battery is at 55%. Battery health is 91%.", "Battery, right now"},
        {"on battery with time left", battery(true, 135), nullptr,
         "The battery is at 55%, with about 2 h 15 m left. Battery health is 91%.", "Battery, right now"},
        {"since unplugging", battery(true, std::nullopt, local(2026, 12, 16, 11, 30)), store,
         "The battery is at 55%. Since you unplugged, the most energy went to Safari (60%), Mail (30%), "
         "Music "
         "(10%). Battery health is 91%.",
         "From History, 11:30–16:00"},
        {"on battery for six hours", battery(true), emptyStore(),
         "The battery is at 55%. Battery health is 91%.", "Battery, right now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Snapshot snapshot;
        snapshot.system.battery = c.battery;
        AskAnswer answer = askEngine(snapshot, c.store, askVerdict(), fourPM).battery();
        EXPECT_EQ(answer.text, c.text);
        ASSERT_EQ(answer.sources.size(), 1u);
        EXPECT_EQ(answer.sources[0].label, c.source);
    }
    Snapshot plugged;
    plugged.system.battery = battery(false);
    AskSource source = askEngine(plugged, store, askVerdict(), fourPM).battery().sources[0];
    // Compares the whole source, not just its label: the window starts exactly 86400 seconds
    // before `now`, and the bundle path is that of the app that used the most energy.
    EXPECT_EQ(source, (AskSource{AskSource::History{fourPM - 86400, fourPM}, "From History, 16:00–16:00",
                                 std::string("/Applications/Safari.app")}));
}

TEST(AskPresent, StorageAndNetwork)
{
    auto storage = [](std::uint64_t free, std::uint64_t total) {
        Snapshot snapshot;
        snapshot.system.disk = DiskSample{};
        snapshot.system.disk->free = free;
        snapshot.system.disk->total = total;
        return askEngine(snapshot).storage().text;
    };
    // A total of zero must still give a sentence, so the share can't be a plain division. 50 of
    // 500 GB is 10% and still low; 60 of 500 is 12% and plenty.
    EXPECT_EQ(storage(0, 0),
              "0 MB of 0 MB is free. That is very little: macOS needs room to work, so it's worth "
              "making space.");
    EXPECT_EQ(storage(50'000'000'000, 500'000'000'000), "50 GB of 500 GB is free. That is getting low.");
    EXPECT_EQ(storage(60'000'000'000, 500'000'000'000), "60 GB of 500 GB is free. That is plenty.");
    // With no disk sample there is nothing to report, so the result isn't marked as an answer and
    // cites no source.
    AskAnswer unread = askEngine().storage();
    EXPECT_FALSE(unread.isAnswer);
    EXPECT_TRUE(unread.sources.empty());

    Snapshot snapshot;
    auto talking = [](std::string name, double down, double up) {
        AppGroup group = askGroup(std::move(name), AppGroup::Kind::app);
        group.netInBps = down;
        group.netOutBps = up;
        return group;
    };
    // Listed from quietest to busiest, so the expected order proves the answer sorts by traffic.
    // Edge is busy enough to count but comes fourth, and three are named.
    snapshot.apps = {talking("Quiet", 1023, 0), talking("Edge", 1024, 0), talking("Mail", 3000, 1000),
                     talking("Music", 500'000, 0), talking("Steam", 2'500'000, 20'000)};
    // The apps already have rates here, but without a system-wide sample the answer must not use
    // them.
    EXPECT_EQ(askEngine(snapshot).network().text,
              "Quorvel hasn't measured the network yet. Ask again in a few "
              "seconds.");
    snapshot.system.network = NetworkSample{};
    snapshot.system.network->inBps = 3'000'000;
    snapshot.system.network->outBps = 21'000;
    AskAnswer answer = askEngine(snapshot).network();
    EXPECT_EQ(answer.text,
              "Right now your Mac is downloading 3.0 MB/s and uploading 21 KB/s. Most of it is Steam "
              "(2.5 MB/s down, 20 KB/s up), Music (500 KB/s down, 0 KB/s up), Mail (3 KB/s down, 1 "
              "KB/s up).");
    EXPECT_EQ(answer.sources[0].bundlePath, "/Applications/Steam.app");
    // Exactly 1 KB/s is busy; just under is not.
    snapshot.apps = {talking("Quiet", 1023, 0), talking("Edge", 1000, 24)};
    EXPECT_EQ(askEngine(snapshot).network().text,
              "Right now your Mac is downloading 3.0 MB/s and uploading 21 KB/s. Most of it is Edge "
              "(1 KB/s down, 0 KB/s up).");
    snapshot.apps = {talking("Quiet", 1023, 0)};
    EXPECT_EQ(askEngine(snapshot).network().text,
              "Right now your Mac is downloading 3.0 MB/s and uploading 21 "
              "KB/s. Open Network to see which apps are behind it.");
}

TEST(AskPresent, RightNowFromTheVerdictAndTheBusiestApps)
{
    Snapshot snapshot;
    // The expected text keeps the order of this list: Dock at 0.99% is under the 1% limit, Music
    // at exactly 1% passes and fills the third place, and Maps after it is left out even at 2%.
    snapshot.apps = {
        askGroup("Safari", AppGroup::Kind::app, {}, 42.4), askGroup("Mail", AppGroup::Kind::app, {}, 3),
        askGroup("Dock", AppGroup::Kind::app, {}, 0.99), askGroup("Music", AppGroup::Kind::app, {}, 1),
        askGroup("Maps", AppGroup::Kind::app, {}, 2)};
    snapshot.system.heat.cpuCelsius = 71.6;

    SharedVerdict calm = askVerdict(HealthState::allGood, "Your Mac is running smoothly.");
    // Three normal activities go in and two come out, so "Updating apps" must not appear.
    calm.normalBusy = {"Indexing files", "Backing up", "Updating apps"};
    EXPECT_EQ(
        askEngine(snapshot, nullptr, calm).rightNow().text,
        "Your Mac is running smoothly. Indexing files, and that's normal. Backing up, and that's normal. "
        "Using the most right now: Safari 42%, Mail 3%, Music 1% of your Mac. The chip is at 72°.");

    // The empty detail makes the answer open with the headline. The subject picks the app whose
    // bundle path the source carries.
    SharedVerdict busy = askVerdict(HealthState::needsLook, "Safari is busy.", "");
    busy.safetyNote = "Save your work first.";
    busy.subject = "Safari";
    // Without a temperature the sentence about the chip has to vanish entirely.
    snapshot.system.heat.cpuCelsius.reset();
    AskAnswer answer = askEngine(snapshot, nullptr, busy).rightNow();
    EXPECT_EQ(answer.text,
              "Safari is busy. Save your work first. Using the most right now: Safari 42%, Mail 3%, "
              "Music 1% of your Mac.");
    EXPECT_EQ(answer.sources[0],
              (AskSource{AskSource::Now{}, "Your Mac, right now", std::string("/Applications/Safari.app")}));

    // Once there is a detail it replaces the headline, and the safety note still follows directly
    // after it.
    busy.detail = "Safari has used most of the processor for 5 minutes.";
    EXPECT_TRUE(
        askEngine(snapshot, nullptr, busy)
            .rightNow()
            .text.starts_with("Safari has used most of the processor for 5 minutes. Save your work first."));
}
