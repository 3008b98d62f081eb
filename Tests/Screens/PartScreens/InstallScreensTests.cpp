#include "QuorvelApp/Screens/InstallScreens.hpp"
#include "Support/TestPaths.hpp"

#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Window/Pane.hpp"
#include "QuorvelApp/Window/ScreenFactory.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

// Every screen built so far is registered: the factory gives it its own widget, not the pane that only
// carries the screen's title.
TEST(InstallScreens, RegistersEveryBuiltScreen)
{
    installScreens();
    testing::TemporaryFolder folder;
    auto fixture = AppModelFixture::load(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/busy.json", folder.path());
    ASSERT_TRUE(fixture);
    for (Screen screen : {Screen::overview, Screen::apps, Screen::cpu, Screen::memory, Screen::graphics,
                          Screen::network, Screen::developer, Screen::battery, Screen::heat, Screen::sound,
                          Screen::bluetooth}) {
        std::unique_ptr<QWidget> built(ScreenFactory::shared().build(screen, fixture->model()));
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(dynamic_cast<Pane*>(built.get()), nullptr) << rawValue(screen);
        EXPECT_EQ(built->property("screen").toString().toStdString(), rawValue(screen));
    }
    // A screen nobody registered still opens, as its titled pane (a factory of its own, so the test does not
    // depend on which screens are built so far).
    ScreenFactory empty;
    std::unique_ptr<QWidget> placeholder(empty.build(Screen::bluetooth, fixture->model()));
    EXPECT_NE(dynamic_cast<Pane*>(placeholder.get()), nullptr);
}

} // namespace
} // namespace quorvel
