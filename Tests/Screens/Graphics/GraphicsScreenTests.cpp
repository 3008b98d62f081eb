#include "QuorvelApp/Screens/Graphics/GraphicsScreen.hpp"
#include "Support/TestPaths.hpp"

#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "Platform/Settings/AtomicFile.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

json::Value busy()
{
    auto contents = AtomicFile::read(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/busy.json");
    return contents ? json::parse(*contents).value_or(json::Value::object()) : json::Value::object();
}

TEST(GraphicsScreen, ListsTheGraphicsUsersAndTheRest)
{
    testing::TemporaryFolder folder;
    AppModelFixture fixture(busy(), folder.path());
    GraphicsScreen screen(fixture.model());
    // Firefox reads 11.5 of the chip's 18: the main user, and the other 6.5 is everything else.
    EXPECT_EQ(screen.header()->content().title, "Firefox ESR is the main graphics user.");
    EXPECT_EQ(screen.byAppRows(), std::vector<std::string>{"app:/usr/share/applications/firefox-esr.desktop"});
    EXPECT_TRUE(screen.showsEverythingElse());
    // This fixture's machine has no Neural Engine, and the power log gave nothing: the current-users form.
    EXPECT_TRUE(screen.neuralRows().empty());
}

TEST(GraphicsScreen, TheDayListReplacesTheCurrentUsersWhenThePowerLogAnswers)
{
    testing::TemporaryFolder folder;
    json::Value state = busy();
    state["graphics"] = json::Value::object();
    state["graphics"]["hasNeuralEngine"] = true;
    state["graphics"]["neuralEngineUsers"] = json::Value::array({5200});
    json::Value entry = json::Value::object();
    entry["id"] = "render";
    entry["name"] = "render";
    entry["joules"] = 12.0;
    entry["share"] = 1.0;
    state["graphics"]["neuralEngineDay"] = json::Value::array({entry});
    AppModelFixture fixture(state, folder.path());
    GraphicsScreen screen(fixture.model());
    EXPECT_EQ(screen.neuralRows(), std::vector<std::string>{"render"});
    EXPECT_NE(screen.header()->content().detail.find("render has the Neural Engine open."), std::string::npos);
}

} // namespace
} // namespace quorvel
