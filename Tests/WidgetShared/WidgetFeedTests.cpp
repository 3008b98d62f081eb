/*
 * Drives a WidgetFeed with hand-made sampler updates and checks what reaches the shared folder,
 * when it gets there and how often a reload is asked for. The clock, the background queue and the
 * main executor are all run by hand, so a write stays half done until a test finishes it. An
 * update queues a task, finishWrite() runs it and then the main-thread follow-up, and the test
 * reads the folder back through WidgetSnapshot. The tests of cpuByHour and readBackLine call those
 * functions directly, with no feed in between.
 */
#include "QuorvelWidgetShared/WidgetFeed.hpp"

#include "Platform/Dispatch/ManualMainExecutor.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

// Leaving out the bundle path makes a group that can have no icon.
AppGroup app(std::string name, double share, std::optional<std::string> bundle = std::nullopt,
             AppGroup::Kind kind = AppGroup::Kind::app)
{
    AppGroup group;
    group.name = std::move(name);
    group.cpuShare = share;
    group.bundlePath = std::move(bundle);
    group.kind = kind;
    return group;
}

// The snapshot's time is the same in each update, so the intervals in the throttling test come
// from the fake clock alone.
Sampler::Update updateWith(HealthState state, std::vector<AppGroup> apps = {})
{
    Sampler::Update update;
    update.snapshot.at = 1'800'000'000;
    update.snapshot.apps = std::move(apps);
    update.snapshot.system.cpu.total = 20;
    update.verdict.state = state;
    update.verdict.headline = state == HealthState::allGood ? "Your Mac is fine." : "Chrome is busy.";
    return update;
}

// Fixture whose callbacks record into its own members. Those members stand before `feed` because
// the environment holds `this`, `&clock` and `&main`: they are built before the feed and destroyed
// after it.
struct FeedFixture : ::testing::Test {
    TemporaryFolder home;
    FakeClock clock;
    ManualMainExecutor main;
    std::vector<std::function<void()>> tasks;
    std::vector<std::string> drawn;
    std::vector<std::string> logs;
    int reloads = 0;
    WidgetFeed feed{[this] {
        WidgetFeed::Environment environment;
        environment.folder = std::filesystem::path(home.path("shared"));
        environment.clock = &clock;
        // The task is only stored, so the feed stays in its writing state until finishWrite(),
        // which lets a test send another update in between.
        environment.background = [this](std::function<void()> task) { tasks.push_back(std::move(task)); };
        environment.main = &main;
        // The returned text names the path, so a test can tell from an icon file's content which
        // bundle it was drawn for.
        environment.iconPNG = [this](const std::string& path) -> std::optional<std::string> {
            drawn.push_back(path);
            return "PNG of " + path;
        };
        environment.bluetooth = [] {
            // One device more than a snapshot takes: the tests below find the first three, and Pad
            // is cut off.
            return std::vector<BluetoothDevice>{{"a", "Keys", BluetoothDevice::Kind::keyboard, 15},
                                                {"b", "Mouse", BluetoothDevice::Kind::mouse, 60},
                                                {"c", "Pods", BluetoothDevice::Kind::headphones, 70},
                                                {"d", "Pad", BluetoothDevice::Kind::trackpad, 90}};
        };
        environment.reloadTimelines = [this] { ++reloads; };
        environment.timeZone = [] { return std::string("UTC"); };
        environment.log = [this](const std::string& line) { logs.push_back(line); };
        return environment;
    }()};

    // Runs the write task that the last update started, then the main thread's follow-up.
    void finishWrite()
    {
        // The loop walks the vector itself, so a task must not queue another while it runs: the
        // push_back could move the elements under the loop.
        for (auto& task : tasks)
            task();
        // wrote() takes a non-empty list to mean that its own update started a write, so no
        // finished task may stay here.
        tasks.clear();
        main.runPending();
    }
    // Sends one update, completes its write and tells whether there was one. The answer is taken
    // before finishWrite() because that empties the list. Call it only with no task pending, or
    // the older task would count as this update's.
    bool wrote(const Sampler::Update& update, bool hasData = true)
    {
        feed.update(update, hasData, nullptr);
        bool started = !tasks.empty();
        finishWrite();
        return started;
    }
};

// Writes are at least 60 s apart and reloads 300 s, but a changed state passes both limits at
// once. On the test's clock: write and reload at 0, nothing at 30, write at 60, write and reload
// at 65 for the new state, write at 305, write and reload at 365.
TEST_F(FeedFixture, ThrottlesWritesAndReloads)
{
    // Without data nothing is written, and the refusal does not start the 60 s interval: the next
    // update goes through at the same clock time.
    EXPECT_FALSE(wrote(updateWith(HealthState::allGood), false));
    EXPECT_TRUE(wrote(updateWith(HealthState::allGood)));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(logs, std::vector<std::string>{"Quorvel: widgets' data is being written to the shared folder"});
    ASSERT_TRUE(WidgetSnapshot::read(home.path("shared")));

    clock.advance(30);
    EXPECT_FALSE(wrote(updateWith(HealthState::allGood)));
    clock.advance(30);
    EXPECT_TRUE(wrote(updateWith(HealthState::allGood)));
    EXPECT_EQ(reloads, 1); // 60 s since the last reload, not 300
    // Only 5 s after the last write and 65 s after the last reload, so the change of state alone
    // lets both through.
    clock.advance(5);
    EXPECT_TRUE(wrote(updateWith(HealthState::needsLook)));
    EXPECT_EQ(reloads, 2);
    // 240 s since the reload at 65: enough for a write, too early for a reload.
    clock.advance(240);
    EXPECT_TRUE(wrote(updateWith(HealthState::needsLook)));
    EXPECT_EQ(reloads, 2);
    // Exactly 300 s since that reload, so the limit itself already counts as reached.
    clock.advance(60);
    EXPECT_TRUE(wrote(updateWith(HealthState::needsLook)));
    EXPECT_EQ(reloads, 3);
    // Five writes have been made by now, but only the first one logs its line.
    EXPECT_EQ(logs.size(), 1u);
}

// The first task is queued but not run, so the feed is still writing when the second update comes.
// That one is dropped even though its state changed, not kept for later.
TEST_F(FeedFixture, AnUpdateDuringAWriteIsDropped)
{
    feed.update(updateWith(HealthState::allGood), true, nullptr);
    ASSERT_EQ(tasks.size(), 1u);
    clock.advance(5);
    feed.update(updateWith(HealthState::actNow), true, nullptr);
    EXPECT_EQ(tasks.size(), 1u);
    finishWrite();
    EXPECT_FALSE(feed.isWriting());
    // The dropped update was not remembered as the last state. If it were, this repeat, 5 s after
    // the first write, would be held back by the 60 s interval.
    EXPECT_TRUE(wrote(updateWith(HealthState::actNow)));
    EXPECT_EQ(WidgetSnapshot::read(home.path("shared"))->state, 2);
}

// Of four groups three get a row. The one without a bundle path keeps its row but has no icon
// file, and Low, which gets no row, has no icon drawn either.
TEST_F(FeedFixture, TopAppsIconsAndBatteries)
{
    Sampler::Update update =
        updateWith(HealthState::allGood,
                   {app("Chrome", 40, "/opt/chrome"), app("macOS", 2, std::nullopt, AppGroup::Kind::macOS),
                    app("Edit", 0.5, "/opt/edit"), app("Low", 0.4, "/opt/low")});
    update.snapshot.system.battery = BatterySample{};
    // 79.5 is rounded up to the 80 expected below. The computer's own battery comes first and does
    // not use up one of the three device places.
    update.snapshot.system.battery->percent = 79.5;
    ASSERT_TRUE(wrote(update));
    WidgetSnapshot written = *WidgetSnapshot::read(home.path("shared"));
    ASSERT_EQ(written.topApps.size(), 3u);
    EXPECT_EQ(written.topApps[0].iconFile, WidgetFeed::iconFileName("/opt/chrome"));
    EXPECT_FALSE(written.topApps[1].iconFile);
    EXPECT_EQ(written.topApps[2].name, "Edit");
    EXPECT_EQ(drawn, (std::vector<std::string>{"/opt/chrome", "/opt/edit"}));
    EXPECT_EQ(testing::readText(home.path("shared/icons/" + WidgetFeed::iconFileName("/opt/chrome"))),
              "PNG of /opt/chrome");
    ASSERT_EQ(written.batteries.size(), 4u);
    EXPECT_EQ(written.batteries[0],
              (WidgetSnapshot::Battery{"This Mac", WidgetSnapshot::Battery::Kind::mac, 80}));
    EXPECT_EQ(written.batteries[3].name, "Pods");
    // wrote() passes null as the last argument, and the hours still come as 24 empty slots, not as
    // an empty list.
    EXPECT_EQ(written.cpuByHour, std::vector<std::optional<double>>(24));
    EXPECT_EQ(written.shortText, "Nothing needs you");
    EXPECT_FALSE(written.since);

    // Without this minute the second write would be throttled, and the unchanged icon count would
    // prove nothing.
    clock.advance(60);
    ASSERT_TRUE(wrote(update));
    EXPECT_EQ(drawn.size(), 2u); // each icon once per run
}

TEST(WidgetFeedHours, EachPointGoesToItsLocalHour)
{
    db::DatabaseError error;
    auto store = HistoryStore::inMemory(error);
    ASSERT_TRUE(store);
    // 2027-03-14 is the spring-forward day in New York: 02:00 local does not exist.
    double midnightNewYork = 1'805'000'400; // 2027-03-14 00:00 EST = 05:00 UTC
    std::vector<SystemMinute> minutes;
    // The points are one real hour apart, with 10 to 15 as values, so each value tells which point
    // landed in a slot.
    for (int hour = 0; hour < 6; ++hour) {
        SystemMinute minute;
        minute.t = static_cast<std::int64_t>(midnightNewYork) + hour * 3600;
        minute.cpu = 10.0 + hour;
        minutes.push_back(minute);
    }
    store->write({}, {}, {}, minutes, midnightNewYork + 6 * 3600);
    // Asked at 5.5 real hours after midnight, which is 06:30 EDT, so the hour still running is
    // filled too.
    std::vector<std::optional<double>> hours =
        WidgetFeed::cpuByHour(store.get(), midnightNewYork + 5.5 * 3600, "America/New_York");
    // 00:00 and 01:00 EST, then 03:00, 04:00, 05:00 and 06:00 EDT: no 02:00 slot.
    std::vector<std::optional<double>> expected(24);
    // Counting hours from midnight would put 12 in slot 2 and leave slot 6 empty. The slot has to
    // come from the local clock time.
    expected[0] = 10;
    expected[1] = 11;
    expected[3] = 12;
    expected[4] = 13;
    expected[5] = 14;
    expected[6] = 15;
    EXPECT_EQ(hours, expected);

    // Kolkata is 5:30 ahead: the hour that starts 04:00 UTC is 09:30 there, in the 09 slot.
    db::DatabaseError again;
    auto kolkata = HistoryStore::inMemory(again);
    SystemMinute minute;
    minute.t = 1'800'000'000 - 8 * 3600 + 60; // 2027-01-15 00:01 UTC = 05:31 in Kolkata
    minute.cpu = 42;
    kolkata->write({}, {}, {}, {minute}, 1'800'000'000);
    // The moment asked about is 13:30 in Kolkata, the same local day as the point at 05:31.
    hours = WidgetFeed::cpuByHour(kolkata.get(), 1'800'000'000, "Asia/Kolkata");
    EXPECT_EQ(hours[5], 42);
    // A UTC hour covers parts of two local hours there, yet the point fills one slot only.
    EXPECT_EQ(std::count_if(hours.begin(), hours.end(), [](auto& h) { return h.has_value(); }), 1);
    EXPECT_EQ(WidgetFeed::cpuByHour(nullptr, 1'800'000'000, "UTC"), std::vector<std::optional<double>>(24));
}

TEST_F(FeedFixture, ReadBackLineSaysWhatAReaderOfTheSharedFolderGets)
{
    const std::filesystem::path shared = home.path("shared");
    WidgetSnapshot snapshot;
    snapshot.at = 1'800'000'000;
    snapshot.word = "All good";
    snapshot.topApps = {{"A", 40, std::nullopt}, {"B", 5, std::nullopt}, {"C", 1, std::nullopt}};
    snapshot.cpuByHour = std::vector<std::optional<double>>(24);
    // Only 15 of the 24 slots are filled, and the line below counts the filled ones.
    for (int h = 0; h < 15; ++h)
        snapshot.cpuByHour[h] = 10;
    snapshot.batteries = {{"This Mac", WidgetSnapshot::Battery::Kind::mac, 80},
                          {"Keys", WidgetSnapshot::Battery::Kind::keyboard, 40}};
    ASSERT_TRUE(snapshot.write(shared));
    // No app in the snapshot names these files: the icon count comes from the folder, not from the
    // rows.
    for (const char* name : {"1.png", "2.png", "3.png"})
        home.write(std::string("shared/icons/") + name, "png");
    EXPECT_EQ(WidgetFeed::readBackLine(shared), "shared file read back: state 0, 3 apps, 15 hours, 2 batteries, 3 icons");

    home.write(std::string("shared/") + WidgetSnapshot::fileName, "{not json");
    EXPECT_EQ(WidgetFeed::readBackLine(shared), "shared file could not be read back");
}

TEST_F(FeedFixture, EachWriteLeavesTheReadBackLineOnlyWhenAsked)
{
    const std::filesystem::path out = home.path("out");
    // The folder exists before the first write, so the missing file afterwards cannot be put down
    // to a missing folder.
    std::filesystem::create_directories(out);
    EXPECT_TRUE(wrote(updateWith(HealthState::allGood)));
    EXPECT_FALSE(std::filesystem::exists(out / WidgetFeed::readBackFile));

    // Only 5 s have passed, so it is the change to actNow that lets this write through.
    clock.advance(5);
    feed.update(updateWith(HealthState::actNow), true, nullptr, out);
    finishWrite();
    EXPECT_EQ(testing::readText((out / WidgetFeed::readBackFile).string()),
              "shared file read back: state 2, 0 apps, 0 hours, 3 batteries, 0 icons");
}

TEST_F(FeedFixture, PreviewSnapshotHasHoursAndDevicesButDrawsNoIconAndWritesNothing)
{
    // Tiny, at 0.4, gets no row though it is listed second. Make and Late tie at 1, and Make,
    // listed first, takes the last place.
    const WidgetSnapshot preview = feed.preview(
        updateWith(HealthState::needsLook, {app("Firefox", 40, "/apps/firefox"), app("Tiny", 0.4),
                                            app("Terminal", 2, "/apps/terminal"), app("Make", 1), app("Late", 1)}),
        nullptr);
    ASSERT_EQ(preview.topApps.size(), 3u);
    // Firefox has a bundle path, but no icon is drawn for a preview, so the row names no icon
    // file.
    EXPECT_EQ(preview.topApps[0], (WidgetSnapshot::App{"Firefox", 40, std::nullopt}));
    EXPECT_EQ(preview.topApps[2].name, "Make");
    EXPECT_EQ(preview.cpuByHour.size(), 24u);
    ASSERT_EQ(preview.batteries.size(), 3u) << "the first three devices";
    EXPECT_EQ(preview.batteries[0].name, "Keys");
    EXPECT_TRUE(drawn.empty());
    EXPECT_TRUE(tasks.empty());
    EXPECT_FALSE(std::filesystem::exists(home.path("shared")));
}

} // namespace
} // namespace quorvel
