// The main window's placement and its layout changes between onboarding pages and the main window, driven
// against a recorded fake window.

#include "QuorvelApp/Window/WindowConfigurator.hpp"
#include "QuorvelApp/Window/WindowPlacement.hpp"

#include <gtest/gtest.h>

#include <map>

namespace quorvel {
namespace {

// Keeps the last value of each setting it is given, and stands in for the store of remembered
// frames through `saved`. `frameChanges` counts setFrame and restoreSavedFrame alike, so an
// unchanged count shows that the window was moved by neither route.
class FakeWindow : public ConfigurableWindow {
public:
    // With this area the default 1280 × 820 window lands at (80, 25): x is (1440 - 1280) / 2, and
    // the centred y of 52.5 is lifted by the 27.5 left above it. The expected frames below rest on
    // these numbers.
    QRectF area{0, 25, 1440, 875};
    QRectF frame;
    // Written by setFrame only; restoring a saved frame leaves the earlier value standing.
    bool animated = false;
    bool resizable = true;
    QSizeF minimum;
    std::optional<QSizeF> maximum;
    std::string name = "main";
    std::map<std::string, QRectF> saved;
    int placed = 0;
    int frameChanges = 0;

    void setResizable(bool value) override { resizable = value; }
    void setMinimumSize(QSizeF size) override { minimum = size; }
    void setMaximumSize(std::optional<QSizeF> size) override { maximum = size; }
    QRectF availableArea() const override { return area; }
    void setFrame(const QRectF& value, bool isAnimated) override
    {
        frame = value;
        animated = isAnimated;
        ++frameChanges;
    }
    std::string autosaveName() const override { return name; }
    void setAutosaveName(const std::string& value) override { name = value; }
    bool hasSavedFrame(const std::string& key) const override { return saved.count(key) > 0; }
    bool restoreSavedFrame(const std::string& key) override
    {
        // A key that was never saved makes at() throw, so a restore without a saved frame fails
        // the test instead of passing with an empty rectangle.
        frame = saved.at(key);
        ++frameChanges;
        return true;
    }
    void saveFrame() override
    {
        // An empty name saves nothing, which is how a window on an onboarding page leaves the
        // entry under "main" as it was.
        if (!name.empty())
            saved[name] = frame;
    }
    void placeButtons() override { ++placed; }
};

TEST(WindowPlacement, CentresClampsAndLiftsInQtCoordinates)
{
    // 1440 × 875 usable from y 25: the centre is (720, 462.5).
    const QRectF area(0, 25, 1440, 875);
    // Centring gives y = 462.5 - 534 / 2 = 195.5, and the window is then raised by the full 40,
    // since there is more room than that above it.
    EXPECT_EQ(*WindowPlacement::centredFrame(area, {640, 534}), QRectF(400, 195.5 - 40, 640, 534));
    // Only 27.5 left above and below: the lift is cut to that, so the top meets the area's top.
    EXPECT_EQ(*WindowPlacement::centredFrame(area, {1280, 820}), QRectF(80, 25, 1280, 820));
    // A small screen: the window takes the screen's width and height.
    EXPECT_EQ(*WindowPlacement::centredFrame(QRectF(0, 0, 1024, 600), {1280, 820}), QRectF(0, 0, 1024, 600));
    EXPECT_FALSE(WindowPlacement::centredFrame(QRectF(), {1280, 820})) << "no screen: leave the frame alone";
}

TEST(WindowPlacement, AWindowOpenedFromAnotherSitsOverItAndStaysOnScreen)
{
    // 1920 × 1048 usable from y 32 (a top panel).
    const QRectF area(0, 32, 1920, 1048);
    const QSizeF settings(560, 380);
    struct Case {
        const char* name;
        std::optional<QRectF> owner;
        QRectF expected;
    };
    // The window is centred on the owner, then pushed back inside the area. For the second case
    // the owner's centre (40, 1110) gives (-240, 920), which is held to x 0 and to y 32 + 1048 -
    // 380 = 700. The third gives (1860, 20), held to x 1920 - 560 = 1360 and y 32. Without an
    // owner the centred y of 366 is raised by 40, as in centredFrame.
    const Case cases[] = {
        {"centred over the owner", QRectF(320, 132, 1280, 820), QRectF(680, 352, 560, 380)},
        {"owner hanging off the bottom left", QRectF(-600, 700, 1280, 820), QRectF(0, 700, 560, 380)},
        {"owner past the right and top edges", QRectF(1500, -200, 1280, 820), QRectF(1360, 32, 560, 380)},
        {"no owner: on the area's centre", std::nullopt, QRectF(680, 326, 560, 380)},
    };
    for (const Case& c : cases) {
        const std::optional<QRectF> frame = WindowPlacement::frameOver(c.owner, area, settings);
        // Stops the test before an absent frame is dereferenced below.
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(*frame, c.expected) << c.name;
        EXPECT_TRUE(area.contains(*frame)) << c.name;
    }
    EXPECT_EQ(*WindowPlacement::frameOver(QRectF(0, 0, 100, 100), QRectF(0, 0, 400, 300), settings),
              QRectF(0, 0, 400, 300))
        << "a screen smaller than the window: the window takes the area";
    EXPECT_FALSE(WindowPlacement::frameOver(QRectF(0, 0, 100, 100), QRectF(), settings));
}

TEST(WindowPlacement, ButtonsSitAtTheirCentresWithHalfPixelTolerance)
{
    // The origins follow from fixed centres at x 24, 44 and 64 and y 22, less half the button's
    // size: the 12 × 16 button gets 64 - 6 = 58 and 22 - 8 = 14.
    EXPECT_EQ(WindowPlacement::buttonOrigin(0, {14, 14}), QPointF(17, 15));
    EXPECT_EQ(WindowPlacement::buttonOrigin(1, {14, 14}), QPointF(37, 15));
    EXPECT_EQ(WindowPlacement::buttonOrigin(2, {12, 16}), QPointF(58, 14));
    // An offset of exactly 0.5 is still tolerated. The next two are off by 0.6 on one axis each,
    // and one axis is enough to ask for a move.
    EXPECT_FALSE(WindowPlacement::needsMove({17.4, 15.5}, {17, 15}));
    EXPECT_TRUE(WindowPlacement::needsMove({17.6, 15}, {17, 15}));
    EXPECT_TRUE(WindowPlacement::needsMove({17, 14.4}, {17, 15}));
}

TEST(WindowConfigurator, OnboardingPagesPinTheSizeAndFinishingRestoresTheMainWindow)
{
    FakeWindow window;
    WindowConfigurator configurator(window);

    // A fixed layout makes the minimum and maximum equal, so the size is held by the limits as
    // well as by the window not being resizable.
    configurator.apply(WindowLayout::fixed(WindowPlacement::welcomeSize), false);
    EXPECT_FALSE(window.resizable);
    EXPECT_EQ(window.minimum, QSizeF(640, 534));
    EXPECT_EQ(window.maximum, QSizeF(640, 534));
    EXPECT_EQ(window.frame.size(), QSizeF(640, 534));
    EXPECT_EQ(window.name, "") << "onboarding sizes are never remembered";

    configurator.apply(WindowLayout::fixed(WindowPlacement::firstLookSize), true);
    EXPECT_EQ(window.frame.size(), QSizeF(760, 610));
    EXPECT_TRUE(window.animated);
    // Taken after the second page, so that only the repeated layout can raise the count.
    const int changes = window.frameChanges;
    configurator.apply(WindowLayout::fixed(WindowPlacement::firstLookSize), true);
    EXPECT_EQ(window.frameChanges, changes) << "an unchanged layout does not move the window";

    // Nothing was saved during onboarding, so the main layout finds no frame under "main" and
    // falls back to the centred default. The maximum must be lifted too, or the window would stay
    // capped at the last page's size.
    configurator.apply(WindowLayout::main(), true);
    EXPECT_TRUE(window.resizable);
    EXPECT_EQ(window.minimum, QSizeF(1000, 680));
    EXPECT_EQ(window.maximum, std::nullopt);
    EXPECT_EQ(window.name, "main");
    EXPECT_EQ(window.frame, QRectF(80, 25, 1280, 820));
    EXPECT_EQ(window.saved.at("main"), window.frame) << "a window never saved is saved at the default size";
}

TEST(WindowConfigurator, ShowingOnboardingAgainKeepsTheFrameThePersonChose)
{
    FakeWindow window;
    // Differs from the default in place and size, so a fallback to the default cannot pass for a
    // restore.
    window.saved["main"] = QRectF(100, 60, 1100, 700);
    WindowConfigurator configurator(window);

    configurator.apply(WindowLayout::fixed(WindowPlacement::helperSize), false);
    EXPECT_EQ(window.frame.size(), QSizeF(720, 585));
    configurator.apply(WindowLayout::main(), true);

    EXPECT_EQ(window.frame, QRectF(100, 60, 1100, 700));
    // Would fail if a frame were saved under "main" while the window still had the onboarding or
    // the default size.
    EXPECT_EQ(window.saved.at("main"), QRectF(100, 60, 1100, 700)) << "not overwritten with 1280 × 820";
}

TEST(WindowConfigurator, FirstMainLayoutUsesTheSavedFrameOrTheDefault)
{
    FakeWindow fresh;
    // The fake already carries the name "main" here, so the first layout has to be applied even
    // though the name does not change.
    WindowConfigurator(fresh).apply(WindowLayout::main(), false);
    EXPECT_EQ(fresh.frame, QRectF(80, 25, 1280, 820));
    EXPECT_EQ(fresh.placed, 1);

    FakeWindow remembered;
    remembered.saved["main"] = QRectF(10, 40, 1200, 760);
    WindowConfigurator configurator(remembered);
    configurator.apply(WindowLayout::main(), false);
    EXPECT_EQ(remembered.frame, QRectF(10, 40, 1200, 760));
    // Counted after the restore: applying the main layout again must neither restore nor set the
    // frame a second time.
    const int changes = remembered.frameChanges;
    configurator.apply(WindowLayout::main(), true);
    EXPECT_EQ(remembered.frameChanges, changes);
}

} // namespace
} // namespace quorvel
