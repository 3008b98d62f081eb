/*
 * Builds models from JSON fixtures and checks that they publish the state a screen would read,
 * with no sampling involved. Two tests read busy.json as it stands, one rewrites a single field of
 * it before loading, one adds a history database, and the last gives input that must be refused. A
 * refused load comes back empty, so each test asserts the result before using the model inside it.
 * The model belongs to the loaded fixture, so references to it are used only while that fixture is
 * in scope.
 */
#include "QuorvelApp/Model/AppModelFixture.hpp"

#include "QuorvelCore/History/HistoryStore.hpp"
#include "Support/AskHistoryFixture.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The first half checks the decoded values, the second what the sidebar derives from them, so a
// failure in the second half alone points at the derivation rather than the decoding.
TEST(AppModelFixture, LoadsThePublishedStateWithoutASampler)
{
    // Declared before the fixture so that it is destroyed after it; the folder's path is handed to
    // load().
    testing::TemporaryFolder folder;
    auto fixture = AppModelFixture::load(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/busy.json", folder.path());
    ASSERT_TRUE(fixture);
    AppModel& model = fixture->model();

    EXPECT_TRUE(model.hasData());
    ASSERT_EQ(model.snapshot().apps.size(), 3u);
    const AppGroup& firefox = model.snapshot().apps.front();
    EXPECT_EQ(firefox.name, "Firefox ESR");
    EXPECT_EQ(firefox.processes.size(), 2u);
    EXPECT_EQ(firefox.safe.kind, SafeToQuit::saveFirst);
    EXPECT_EQ(model.snapshot().system.heat.cpuCelsius, 78.5);
    EXPECT_EQ(model.snapshot().normalBusy.front().title, "Building a project");

    EXPECT_EQ(model.verdict().state, HealthState::actNow);
    ASSERT_TRUE(model.verdict().primary);
    ASSERT_TRUE(model.verdict().primary->action);
    EXPECT_EQ(model.verdict().others.size(), 1u);
    EXPECT_EQ(model.timeline().bars().size(), 4u);
    EXPECT_EQ(model.events().size(), 1u);
    EXPECT_EQ(model.unreadAlerts(), 1);
    EXPECT_EQ(model.startupCount(), 7);

    // Screens read the same state the live model would give them.
    EXPECT_EQ(model.sidebarAccessory(Screen::overview), SidebarAccessory::dot(Tone::bad));
    // These texts follow from the values above: three apps give "3", 78.5 degrees is rounded to
    // 79, one unread alert gives a badge of 1 and seven startup items give "7".
    EXPECT_EQ(model.sidebarAccessory(Screen::apps), SidebarAccessory::value("3"));
    EXPECT_EQ(model.sidebarAccessory(Screen::heat), SidebarAccessory::value("79\u00B0"));
    EXPECT_EQ(model.sidebarAccessory(Screen::alerts), SidebarAccessory::badge(1));
    EXPECT_EQ(model.sidebarAccessory(Screen::startup), SidebarAccessory::value("7"));
    // The lookup goes by group ID, which stays "macos" even though the group's displayed name is
    // "Linux".
    EXPECT_EQ(model.latestGroup("macos")->name, "Linux");
}

TEST(AppModelFixture, DecodesWhatThePartScreensShow)
{
    testing::TemporaryFolder folder;
    auto fixture = AppModelFixture::load(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/busy.json", folder.path());
    ASSERT_TRUE(fixture);
    const AppModel& model = fixture->model();
    const SystemSample& system = model.snapshot().system;

    EXPECT_EQ(system.cpu.perCore.size(), 12u);
    // The index counts from zero, so this is the ninth of the twelve cores.
    EXPECT_EQ(system.cpu.perCore[8], 97);
    EXPECT_EQ(system.heat.sensorCount, 9);
    ASSERT_EQ(system.heat.parts.size(), 3u);
    EXPECT_EQ(system.heat.parts[1], (SensorPart{"Graphics", 66.0}));
    EXPECT_EQ(system.heat.systemWatts, 28.4);
    // Battery and graphics readings are optional, so each is asserted before its fields are read.
    ASSERT_TRUE(system.battery);
    EXPECT_EQ(system.battery->cycles, 212);
    EXPECT_EQ(system.battery->healthPercent, 91.5);
    EXPECT_EQ(system.battery->unpluggedAt, 1799994000);
    EXPECT_EQ(system.battery->percentAtUnplug, 92);
    EXPECT_TRUE(system.battery->sawUnplug);
    ASSERT_TRUE(system.gpu);
    // 768 MiB, written in bytes.
    EXPECT_EQ(system.gpu->memoryBytes, 805306368u);
    ASSERT_EQ(model.snapshot().ports.size(), 2u);
    EXPECT_EQ(model.snapshot().ports[0].workingFolder, "/home/ada/site");
    EXPECT_TRUE(model.snapshot().ports[1].openToNetwork);

    // The sidebar's machine card reads the fixture's machine, not an empty one.
    EXPECT_EQ(model.machine().memoryGB(), 16);
    EXPECT_EQ(model.machine().efficiencyCores, 8);
    EXPECT_EQ(model.machine().detailLine(), "Intel Core i7-1365U \u00B7 16 GB");
    // No history path was passed to load(), and the model then has no history at all rather than
    // an empty one.
    EXPECT_EQ(model.history(), nullptr);
}

// Every state of the listing can be shown from a fixture, so the screens' texts for each can be looked at.
TEST(AppModelFixture, ReadsEachCompletenessByName)
{
    // The text is read once and parsed again for each case, so one case's edit cannot reach the
    // next.
    std::ifstream file(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/busy.json");
    const std::string busy{std::istreambuf_iterator<char>(file), {}};
    // The last entry is a name the loader does not know. It must still load and fall back to
    // ownProcessesOnly, not refuse the fixture or claim a full listing.
    const std::pair<const char*, Completeness> cases[] = {{"full", Completeness::full},
                                                          {"partial", Completeness::partial},
                                                          {"listingFailed", Completeness::listingFailed},
                                                          {"ownProcessesOnly", Completeness::ownProcessesOnly},
                                                          {"something else", Completeness::ownProcessesOnly}};
    for (const auto& [name, expected] : cases) {
        testing::TemporaryFolder folder;
        nlohmann::json fixture = nlohmann::json::parse(busy);
        fixture["snapshot"]["completeness"] = name;
        folder.write("fixture.json", fixture.dump());
        auto loaded = AppModelFixture::load(folder.path("fixture.json"), folder.path());
        ASSERT_TRUE(loaded) << name;
        EXPECT_EQ(loaded->model().snapshot().completeness, expected) << name;
    }
}

// The third argument to load() names a history database. When it opens, the model exposes it; when
// it cannot be opened, the whole load fails instead of giving a model without history.
TEST(AppModelFixture, OpensAHistoryFileOrRefusesTheFixture)
{
    testing::TemporaryFolder folder;
    const std::string fixtureFile = std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/busy.json";
    testing::AskHistoryShape shape;
    shape.now = 1'800'000'000;
    // Start of the previous UTC day. The remainder of 1,800,000,000 by 86,400 is 28,800, so this
    // gives 1,800,000,000 - 86,400 - 28,800 = 1,799,884,800, a whole multiple of 86,400.
    shape.yesterday = shape.now - 86400 - std::fmod(shape.now, 86400);
    shape.installed = shape.now - 3 * 86400;
    shape.days = 2;
    shape.deviceColumns = true;
    ASSERT_TRUE(testing::writeAskHistoryFile(folder.path("history.sqlite"), shape));

    auto fixture = AppModelFixture::load(fixtureFile, folder.path(), folder.path("history.sqlite"));
    ASSERT_TRUE(fixture);
    ASSERT_NE(fixture->model().history(), nullptr);
    // One day in steps of 3,600 seconds is 86,400 / 3,600 = 24 points, the count expected below.
    // The range ends at the same fixed time the file was written for, so the real date has no
    // effect.
    const auto points = fixture->model().history()->series(HistoryMetric::battery, shape.now - 86400, shape.now,
                                                             3600, std::nullopt, shape.now);
    EXPECT_EQ(points.size(), 24u);

    // The parent folder does not exist, so a database can be neither opened nor created at this
    // path.
    EXPECT_FALSE(AppModelFixture::load(fixtureFile, folder.path(), folder.path("missing/history.sqlite")));
}

// An empty array is valid JSON, so the first case is refused for its shape and not for a parse
// error. A file that does not exist gives the same empty result.
TEST(AppModelFixture, RefusesAFileThatIsNotAnObject)
{
    testing::TemporaryFolder folder;
    EXPECT_FALSE(AppModelFixture::load(folder.write("list.json", "[]"), folder.path()));
    EXPECT_FALSE(AppModelFixture::load(folder.path("missing.json"), folder.path()));
}

} // namespace
} // namespace quorvel
