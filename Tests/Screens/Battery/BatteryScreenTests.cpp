#include "QuorvelApp/Screens/Battery/BatteryScreen.hpp"
#include "Support/TestPaths.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

json::Value fixture(const char* name)
{
    auto contents = AtomicFile::read(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/" + name);
    return contents ? json::parse(*contents).value_or(json::Value::object()) : json::Value::object();
}

TEST(BatteryScreen, ALaptopOnBatteryShowsEveryPart)
{
    testing::TemporaryFolder folder;
    AppModelFixture model(fixture("laptop.json"), folder.path());
    BatteryScreen screen(model.model());
    ASSERT_TRUE(screen.showsBatteryParts());
    EXPECT_EQ(screen.header()->content().status, "Normal");
    EXPECT_EQ(screen.header()->content().detail, "You've used 28% in about 2 hours.");
    // 120 minutes left, 10 W drawn and Firefox at 3 W: 51 minutes back.
    EXPECT_EQ(screen.tipTitle(), "Quit Firefox ESR to get about 51 minutes back.");
    // Firefox's two holds give one row, the program with no reason its own, systemd the system's row; the
    // hold of a process no longer listed is dropped.
    ASSERT_EQ(screen.awakeNames().size(), 3u);
    EXPECT_EQ(screen.awakeNames()[0], "Firefox ESR");
    EXPECT_EQ(screen.awakeNames()[2], "macOS");
    // No history here: the empty energy row.
    EXPECT_TRUE(screen.usageRows().empty());
}

TEST(BatteryScreen, WithoutABatteryOnlyTheShortHeader)
{
    testing::TemporaryFolder folder;
    json::Value state = fixture("laptop.json");
    state["snapshot"]["system"].erase("battery");
    AppModelFixture model(state, folder.path());
    BatteryScreen screen(model.model());
    EXPECT_FALSE(screen.showsBatteryParts());
    EXPECT_EQ(screen.header()->content().title, "This Mac runs from the wall.");
    EXPECT_EQ(screen.header()->content().detail, "It has no battery. Right now it is drawing 10.0 W.");
    EXPECT_FALSE(screen.tipTitle());
}

TEST(BatteryScreen, ReadsAgainOnlyWhenTheRangeOrTheTickChanges)
{
    testing::TemporaryFolder folder;
    AppModelFixture model(fixture("laptop.json"), folder.path());
    BatteryScreen screen(model.model());
    const int first = screen.loadsStarted();
    screen.refresh();
    EXPECT_EQ(screen.loadsStarted(), first);
    screen.setMode(BatteryMode::week);
    EXPECT_EQ(screen.loadsStarted(), first + 1);
    EXPECT_EQ(screen.header()->content().title, "Your battery is draining at a normal pace.");
}

} // namespace
} // namespace quorvel
