/*
 * Runs the network screen on a real model and reads back the rows, texts and chart it shows. Two
 * tests start from the JSON fixture, one as it stands and one with traffic written into it before
 * the model is built. The last uses a harness with a sampler that records whether per-app traffic
 * was requested, which ties that request to the lifetime of the screen.
 */
#include "QuorvelApp/Screens/Network/NetworkScreen.hpp"
#include "Support/TestPaths.hpp"

#include "AppModel/ModelHarness.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelApp/Screens/PartScreens/SeriesChart.hpp"
#include "Platform/Settings/AtomicFile.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Falls back to an empty object when the file can't be read or parsed, so the caller always has a
// value it can edit.
json::Value busy()
{
    auto contents = AtomicFile::read(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/busy.json");
    return contents ? json::parse(*contents).value_or(json::Value::object()) : json::Value::object();
}

TEST(NetworkScreen, ShowsTheOpenPortAndTheQuietConnection)
{
    testing::TemporaryFolder folder;
    AppModelFixture fixture(busy(), folder.path());
    NetworkScreen screen(fixture.model());
    EXPECT_EQ(screen.header()->content().title, "Your connection is quiet.");
    // 8080 is open to the network; 5173 listens on loopback only and is counted in the note instead.
    EXPECT_EQ(screen.portRows(), std::vector<std::string>{"render"});
    // Empty because a port row is shown; the list and its placeholder text exclude each other.
    EXPECT_EQ(screen.portsEmptyText(), "");
    // The fixture has no per-app readings yet.
    EXPECT_TRUE(screen.talkerRows().empty());
    EXPECT_EQ(screen.talkersEmptyText(), "Reading each app's traffic\u2026");
    // Without history the chart waits with its scale at the lowest step.
    EXPECT_TRUE(screen.chart()->showsEmptyText());
    // The same 25000 that the scale gives for series without points.
    EXPECT_DOUBLE_EQ(screen.chart()->content().top, 25000);
    EXPECT_EQ(screen.totalsText(), "\u2013 / \u2013");
}

TEST(NetworkScreen, ListsTalkersWithTheirRates)
{
    testing::TemporaryFolder folder;
    // A fresh copy for this test, edited before the fixture reads it. The first app moves 2001000
    // bytes per second and is listed; the second moves 100 + 100 = 200, under the 500 a talker
    // needs.
    json::Value state = busy();
    state["snapshot"]["apps"][0]["netInBps"] = 2000000.0;
    state["snapshot"]["apps"][0]["netOutBps"] = 1000.0;
    state["snapshot"]["apps"][1]["netInBps"] = 100.0;
    state["snapshot"]["apps"][1]["netOutBps"] = 100.0;
    // The busy status and the title depend on the system sample, so it has to be raised past
    // 500000 along with the app's own rate.
    state["snapshot"]["system"]["network"]["inBps"] = 2100000.0;
    AppModelFixture fixture(state, folder.path());
    NetworkScreen screen(fixture.model());
    EXPECT_EQ(screen.talkerRows(), std::vector<std::string>{"app:/usr/share/applications/firefox-esr.desktop"});
    EXPECT_EQ(screen.header()->content().status, "Busy");
    EXPECT_EQ(screen.header()->content().title, "Firefox ESR is downloading the most.");
}

TEST(NetworkScreen, AsksForPerAppTrafficOnlyWhileItExists)
{
    testing::ModelHarness harness;
    AppModel& model = harness.build();
    // Stops the test here if there is no sampler, since the checks below go through this pointer.
    ASSERT_NE(harness.sampler, nullptr);
    {
        // The inner block ends the screen's life before the last check, while the harness and its
        // model live on.
        NetworkScreen screen(model);
        EXPECT_TRUE(harness.sampler->networkDetail);
        screen.setRange(NetworkScreen::Range::week);
        EXPECT_EQ(screen.range(), NetworkScreen::Range::week);
        // Seven days of 86400 seconds: changing the range moves the chart's time span at once.
        EXPECT_DOUBLE_EQ(screen.chart()->content().to - screen.chart()->content().from, 604800);
    }
    EXPECT_FALSE(harness.sampler->networkDetail);
}

} // namespace
} // namespace quorvel
