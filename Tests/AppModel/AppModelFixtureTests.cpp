#include "QuorvelApp/Model/AppModelFixture.hpp"

#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(AppModelFixture, LoadsThePublishedStateWithoutASampler)
{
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
    EXPECT_EQ(model.sidebarAccessory(Screen::apps), SidebarAccessory::value("3"));
    EXPECT_EQ(model.sidebarAccessory(Screen::heat), SidebarAccessory::value("79\u00B0"));
    EXPECT_EQ(model.sidebarAccessory(Screen::alerts), SidebarAccessory::badge(1));
    EXPECT_EQ(model.sidebarAccessory(Screen::startup), SidebarAccessory::value("7"));
    EXPECT_EQ(model.latestGroup("macos")->name, "Linux");
}

TEST(AppModelFixture, RefusesAFileThatIsNotAnObject)
{
    testing::TemporaryFolder folder;
    EXPECT_FALSE(AppModelFixture::load(folder.write("list.json", "[]"), folder.path()));
    EXPECT_FALSE(AppModelFixture::load(folder.path("missing.json"), folder.path()));
}

} // namespace
} // namespace quorvel
