// The overview drawn from app-model fixtures: its header tools, tiles and rows lead where they should, and it
// draws before the first data as well as on a busy machine.

#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/ToolbarButton.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "QuorvelApp/Screens/Overview/OverviewScreen.hpp"
#include "QuorvelApp/Screens/InstallScreens.hpp"
#include "QuorvelApp/Design/FittingText.hpp"
#include "QuorvelApp/Screens/Overview/VitalCard.hpp"
#include "QuorvelApp/Window/MainWindow.hpp"
#include "QuorvelApp/Window/ScreenFactory.hpp"
#include "QuorvelApp/Window/WindowOverlays.hpp"
#include "Platform/Settings/AtomicFile.hpp"
#include "QuorvelShared/Json.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

class OverviewScreenTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    std::unique_ptr<AppModelFixture> busy =
        AppModelFixture::load(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/busy.json", folder.path());

    // Lays the widget out at the main window's content size and paints it once.
    static QImage draw(QWidget& widget)
    {
        widget.setAttribute(Qt::WA_DontShowOnScreen);
        widget.resize(1036, 804);
        widget.show();
        QApplication::processEvents();
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image);
        return image;
    }

    template <class Widget> static std::vector<Widget*> all(QWidget& root)
    {
        // The components have no meta-object of their own, so they are told apart by their C++ type.
        std::vector<Widget*> visible;
        for (QWidget* child : root.findChildren<QWidget*>())
            if (auto* widget = dynamic_cast<Widget*>(child); widget != nullptr && widget->isVisibleTo(&root))
                visible.push_back(widget);
        return visible;
    }
};

TEST_F(OverviewScreenTest, ToolsTilesAndButtonsLeadWhereTheySay)
{
    ASSERT_NE(busy, nullptr);
    AppModel& model = busy->model();
    OverviewScreen screen(model);
    draw(screen);

    screen.shareButton()->click();
    EXPECT_TRUE(model.showReport());
    EXPECT_EQ(model.screen(), Screen::overview);
    screen.askButton()->click();
    EXPECT_EQ(model.screen(), Screen::ask);
    EXPECT_EQ(screen.askButton()->accessibleName(), "Ask Quorvel");

    const std::vector<VitalCard*> tiles = all<VitalCard>(screen);
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_EQ(tiles[3]->tile().label, "Battery");
    tiles[4]->click();
    EXPECT_EQ(model.screen(), Screen::storage);

    // The verdict names Firefox with a quit fix: its button, then Show in Apps.
    std::vector<QString> titles;
    for (CapsuleButton* button : all<CapsuleButton>(screen))
        titles.push_back(button->text());
    EXPECT_EQ(titles, (std::vector<QString>{"Quit Firefox ESR", "Show in Apps"}));
    all<CapsuleButton>(screen)[1]->click();
    EXPECT_EQ(model.screen(), Screen::apps);
    ASSERT_TRUE(model.selection().has_value());
}

TEST_F(OverviewScreenTest, TheFactoryBuildsItAndTheWindowShowsTheFixSheet)
{
    installScreens();
    AppModel& model = busy->model();
    std::unique_ptr<QWidget> built(ScreenFactory::shared().build(Screen::overview, model));
    EXPECT_NE(dynamic_cast<OverviewScreen*>(built.get()), nullptr);

    FixSession session{.watch = FixWatch("app:x", {}, 100, 1), .appName = "Render", .what = "Render",
                       .bundlePath = std::nullopt, .reopenPath = std::nullopt, .note = std::nullopt, .findingID = ""};
    model.setFix(session);
    std::unique_ptr<QWidget> sheet(MainWindow::fixSheetBuilder()(model));
    EXPECT_EQ(sheet->sizeHint().width(), 560);
    EXPECT_GT(sheet->sizeHint().height(), 300);
}

// Each publish shows the new state in the widgets already on screen: whatever came before, the screen then
// looks exactly as one built for that state (rows and cards added and removed, meters, captions and buttons).
TEST_F(OverviewScreenTest, AnUpdatedScreenDrawsWhatAScreenBuiltForTheStateDraws)
{
    auto state = [](const std::string& name) {
        const auto contents = AtomicFile::read(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/" + name + ".json");
        return AppModelFixture::decode(json::parse(contents.value_or("{}")).value_or(json::Value::object()));
    };
    AppModel& model = busy->model();
    OverviewScreen updated(model);
    draw(updated);
    for (const std::string name : {"calm", "before-data", "busy", "calm", "busy"}) {
        model.loadPublishedState(state(name));
        QApplication::processEvents();
        OverviewScreen fresh(model);
        EXPECT_EQ(draw(updated), draw(fresh)) << "after publishing " << name;
    }
}

// A reading a little too wide for its tile shrinks until it fits, although text does not shrink in proportion
// to its font; one far too wide stops at the smallest scale allowed (and is cut there).
TEST(VitalCardReading, ShrinksUntilItFitsOrReachesTheSmallestScale)
{
    VitalTile tile{.label = "Memory", .value = "288", .unit = "MB of 23.5 GB", .status = {"Normal", Tone::ok},
                   .screen = Screen::memory, .compact = std::nullopt};
    for (const int width : {187, 120}) {
        VitalCard card(tile);
        card.setAttribute(Qt::WA_DontShowOnScreen);
        card.resize(width, card.sizeHint().height());
        card.show();
        QApplication::processEvents();
        const TextFit fit = card.reading()->fit();
        EXPECT_LT(fit.scale, 1) << width;
        if (fit.scale > VitalCard::readingMinimumScale)
            EXPECT_LE(card.reading()->shownWidth(), card.reading()->width()) << width;
        else
            EXPECT_GT(card.reading()->shownWidth(), card.reading()->width()) << width;
    }
}

TEST_F(OverviewScreenTest, DrawsBeforeTheFirstData)
{
    AppModelFixture empty(json::Value::object({{"flags", json::Value::object({{"hasData", false}})}}), folder.path());
    OverviewScreen screen(empty.model());
    const QImage image = draw(screen);
    EXPECT_FALSE(image.isNull());
    for (VitalCard* tile : all<VitalCard>(screen))
        EXPECT_EQ(tile->tile().status.text, "Checking") << tile->tile().label;
}

} // namespace
} // namespace quorvel
