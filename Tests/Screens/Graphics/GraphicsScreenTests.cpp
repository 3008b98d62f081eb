#include "QuorvelApp/Screens/Graphics/GraphicsScreen.hpp"
#include "Support/TestPaths.hpp"

#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeader.hpp"
#include "QuorvelCore/Readers/GraphicsInfo.hpp"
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

// The machine's graphics facts read from a fixture tree, as the app reads them at start.
TEST(GraphicsScreen, TheNeuralEngineOnlyWhereAnAcceleratorExists)
{
    for (bool accelerator : {false, true}) {
        testing::TemporaryFolder tree;
        tree.write("sys/class/drm/card0/device/uevent", "DRIVER=i915\nPCI_ID=8086:5917\n");
        tree.write("sys/class/drm/card0-eDP-1/status", "connected\n");
        if (accelerator)
            tree.write("sys/class/accel/accel0/dev", "261:0\n");
        testing::TemporaryFolder folder;
        json::Value state = busy();
        state["graphics"] = json::Value::object();
        if (auto chip = GraphicsInfo::chipName(tree.path()))
            state["graphics"]["chipName"] = *chip;
        state["graphics"]["hasNeuralEngine"] = GraphicsInfo::hasNeuralEngine(tree.path());
        AppModelFixture fixture(state, folder.path());
        GraphicsScreen screen(fixture.model());

        EXPECT_EQ(screen.showsNeuralEngine(), accelerator);
        std::vector<std::string> texts;
        // TextLabel has no meta-object of its own, so findChildren would hand back every widget: cast each.
        for (const QWidget* child : screen.findChildren<QWidget*>())
            if (const auto* label = dynamic_cast<const TextLabel*>(child); label && label->isVisibleTo(&screen))
                texts.push_back(label->text().toStdString());
        bool namesNeuralEngine = false;
        for (const std::string& text : texts)
            namesNeuralEngine = namesNeuralEngine || text.find("Neural Engine") != std::string::npos;
        EXPECT_EQ(namesNeuralEngine, accelerator);
        // The chip is named under the title, not "Graphics" again.
        EXPECT_NE(std::find(texts.begin(), texts.end(), accelerator ? "Intel graphics \u00B7 Neural Engine"
                                                                    : "Intel graphics"),
                  texts.end());
    }
}

} // namespace
} // namespace quorvel
