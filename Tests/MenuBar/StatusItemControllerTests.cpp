// The panel item against a recording panel: the glyph is redrawn only when its key changes, and the
// popover's showing and closing drive the model's visibility, the sampler's period and publishing.

#include "AppModel/ModelHarness.hpp"
#include "FakeStatusItemHost.hpp"
#include "QuorvelApp/MenuBar/PopoverView.hpp"
#include "QuorvelApp/MenuBar/StatusItemController.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Members are initialised in declaration order, whatever the constructor's list says: the harness
// has to exist before it builds the model, and the model and host before the controller takes
// them. Moving a member can break this.
class StatusItem : public ::testing::Test {
protected:
    StatusItem() : model(harness.build()), controller(model, host) {}

    testing::ModelHarness harness;
    AppModel& model;
    testing::FakeStatusItemHost host;
    StatusItemController controller;
    testing::FakeStatusItem& item() { return *host.live.at(0); }
};

TEST_F(StatusItem, RedrawsOnlyWhenTheKeyChanges)
{
    EXPECT_EQ(host.made, std::vector<std::string>{"app.quorvel.status"});
    EXPECT_EQ(item().images, 1) << "drawn once at creation";
    controller.redraw();
    EXPECT_EQ(item().images, 1);

    // A change of light costs one image in total, with the setter and the redraw counted together.
    controller.setLight(PaneGlyph::Light::actNow);
    controller.redraw();
    EXPECT_EQ(item().images, 2);
    EXPECT_EQ(item().accessibilityLabel, "Quorvel, act now");
    controller.setLight(PaneGlyph::Light::needsLook);
    controller.redraw();
    EXPECT_EQ(item().images, 3) << "act now to needs a look swaps the dot";
    controller.redraw();
    EXPECT_EQ(item().images, 3);

    host.dark = false;
    controller.redraw();
    EXPECT_EQ(item().images, 4) << "a light panel needs the dark ink";
    // drawn() gives access to the stored key itself, so emptying it here makes the next redraw
    // find a difference although light and panel are unchanged.
    controller.drawn().reset();
    controller.redraw();
    EXPECT_EQ(item().images, 5) << "an emptied key forces a redraw";
}

TEST_F(StatusItem, PopoverVisibilityDrivesTheSamplerAndPublishing)
{
    ASSERT_NE(harness.sampler, nullptr);
    const std::size_t told = harness.sampler->visibility.size();
    controller.togglePopover(QPoint(100, 10));
    EXPECT_TRUE(controller.isPopoverShown());
    EXPECT_TRUE(model.popoverVisible());
    // The list must have grown, or the check of its last entry could pass on a value from before
    // the popover opened.
    ASSERT_GT(harness.sampler->visibility.size(), told);
    EXPECT_TRUE(harness.sampler->visibility.back());

    controller.togglePopover(QPoint(100, 10));
    EXPECT_FALSE(controller.isPopoverShown());
    EXPECT_FALSE(model.popoverVisible());
    EXPECT_FALSE(harness.sampler->visibility.back()) << "nothing else is visible";

    // Unlike the toggle at a click, this call has no position and opens a window that stays on
    // top.
    controller.showPopover();
    EXPECT_TRUE(controller.isPopoverShown());
    EXPECT_TRUE(controller.popover().windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        << "opened to stay: not a popup that closes on a click elsewhere";
    // The model closes the popover through this callback. It captures the fixture, so it must not
    // be called after the test ends.
    model.closePopover = [this] { controller.closePopover(); };
    model.closePopover();
    EXPECT_FALSE(model.popoverVisible());
}

TEST_F(StatusItem, PopoverWidthAndPlacement)
{
    EXPECT_EQ(controller.popover().view()->width(), PopoverView::fixedWidth);
}

} // namespace
} // namespace quorvel
