/*
 * Pins the colour theme to literal values and checks which appearance a widget gets. Two tables
 * hold the expected colours, one with a light and a dark value per name, the other with a single
 * value per name. The first test compares them by index with the lists that Theme returns, so
 * their order counts as well as their content. The last test changes the application-wide
 * appearance as it goes, so its expectations depend on the order of the calls.
 */
#include "QuorvelApp/Design/Theme.hpp"

#include "QtApp.hpp"

#include <QWidget>

#include <gtest/gtest.h>

#include <map>

namespace quorvel {
namespace {

struct ColorRow {
    std::string_view name;
    Rgba light;
    Rgba dark;
};

// The casts are needed because braces refuse to narrow an int. Components must lie in 0 to 255:
// 256 would wrap to 0 without an error. Alpha is a fraction from 0 to 1.
constexpr Rgba c(int r, int g, int b, double a = 1.0)
{
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), a};
}
constexpr Rgba black(double a)
{
    return c(0, 0, 0, a);
}
constexpr Rgba white(double a)
{
    return c(255, 255, 255, a);
}

// The palette as the design gives it.
const std::vector<ColorRow> palette{
    {"frame", c(28, 29, 32), c(15, 16, 18)},
    {"pane", c(255, 255, 255), c(30, 30, 32)},
    {"grouped", c(245, 245, 247), c(42, 42, 45)},
    {"paneBorder", black(0.40), white(0.08)},
    {"label", c(29, 29, 31), c(245, 245, 247)},
    {"label2", c(66, 66, 69), c(209, 209, 214)},
    {"label3", c(110, 110, 115), c(152, 152, 157)},
    {"separator", black(0.09), white(0.10)},
    {"separator2", black(0.055), white(0.06)},
    {"fill", c(118, 118, 128, 0.12), c(118, 118, 128, 0.26)},
    {"fill2", c(118, 118, 128, 0.08), c(118, 118, 128, 0.18)},
    {"blue", c(0, 122, 255), c(10, 132, 255)},
    {"blueText", c(0, 102, 204), c(77, 163, 255)},
    {"blueTint", c(0, 122, 255, 0.035), c(10, 132, 255, 0.07)},
    {"green", c(52, 199, 89), c(48, 209, 88)},
    {"greenText", c(26, 127, 55), c(48, 209, 88)},
    {"orange", c(255, 149, 0), c(255, 159, 10)},
    {"orangeText", c(163, 82, 0), c(255, 179, 64)},
    {"red", c(255, 59, 48), c(255, 69, 58)},
    {"redText", c(215, 0, 21), c(255, 105, 97)},
    {"redTint", c(255, 59, 48, 0.12), c(255, 69, 58, 0.18)},
    {"chartGrey", c(209, 209, 214), c(72, 72, 74)},
    {"muteDot", c(199, 199, 204), c(99, 99, 102)},
    {"chartGrid", black(0.07), white(0.09)},
    {"segmentOn", c(255, 255, 255), c(99, 99, 102)},
    {"glass", white(0.85), c(58, 58, 60, 0.85)},
    {"glassBorder", black(0.12), white(0.12)},
    {"field", c(255, 255, 255), c(28, 28, 30)},
    {"terminal", c(28, 28, 30), c(14, 14, 16)},
    {"terminalBorder", black(0.0), white(0.10)},
    {"checkboxBorder", black(0.22), white(0.28)},
    {"sheetDim", black(0.20), black(0.45)},
    {"sheetBorder", black(0.12), white(0.14)},
};

// One value per name, whatever the appearance, so these are compared without resolve().
const std::vector<std::pair<std::string_view, Rgba>> side{
    {"text", c(229, 229, 234)},
    {"icon", c(235, 235, 245, 0.62)},
    {"value", c(235, 235, 245, 0.45)},
    {"section", c(235, 235, 245, 0.42)},
    {"caption", c(235, 235, 245, 0.50)},
    {"selected", white(0.11)},
    {"card", white(0.06)},
    {"pill", c(10, 132, 255)},
};

TEST(Theme, EveryColourInBothAppearances)
{
    const auto members = Theme::namedColors();
    // An assertion, not an expectation: the loop indexes both lists with the palette's count and
    // would run past the end of a shorter one.
    ASSERT_EQ(members.size(), palette.size());
    for (size_t i = 0; i < palette.size(); ++i) {
        SCOPED_TRACE(std::string(palette[i].name));
        EXPECT_EQ(members[i].first, palette[i].name);
        EXPECT_EQ(members[i].second.resolve(Appearance::light), palette[i].light);
        EXPECT_EQ(members[i].second.resolve(Appearance::dark), palette[i].dark);
    }
    const auto sideMembers = Theme::namedSideColors();
    ASSERT_EQ(sideMembers.size(), side.size());
    for (size_t i = 0; i < side.size(); ++i) {
        EXPECT_EQ(sideMembers[i].first, side[i].first);
        EXPECT_EQ(sideMembers[i].second, side[i].second) << side[i].first;
    }
}

TEST(Theme, ResolvedColoursCarryComponentsAndAlpha)
{
    const QColor dim = Theme::sheetDim.in(Appearance::dark);
    // rgb() packs the colour as 0xAARRGGBB with the top byte set to opaque, so without the mask
    // black would read 0xff000000.
    EXPECT_EQ(dim.rgb() & 0xffffff, 0u); // black in dark too, not white
    // Held in 8 bits, 0.45 would come back as 115/255, about 0.451; the tolerance lets such
    // rounding pass.
    EXPECT_NEAR(dim.alphaF(), 0.45, 0.005);
    EXPECT_EQ(Theme::terminalBorder.in(Appearance::light).alpha(), 0);
    EXPECT_EQ(Theme::greenText.in(Appearance::dark), Theme::green.in(Appearance::dark));
    EXPECT_NE(Theme::greenText.in(Appearance::light), Theme::green.in(Appearance::light));
    EXPECT_EQ(Theme::frame.in(Appearance::light), QColor(28, 29, 32));
}

TEST(Appearance, NearestPinnedAncestorWinsElseTheApplicationsOwn)
{
    // Qt requires an application object before the first QWidget is constructed.
    testing::qtApp();
    QWidget window;
    // Child widgets belong to their parent, so the window on the stack deletes both.
    auto* sidebar = new QWidget(&window);
    auto* row = new QWidget(sidebar);
    setAppearance(sidebar, Appearance::dark);
    EXPECT_EQ(appearanceOf(row), Appearance::dark);
    EXPECT_EQ(appearanceOf(&window), applicationAppearance());

    setApplicationAppearance(Appearance::dark);
    EXPECT_EQ(appearanceOf(&window), Appearance::dark);
    setAppearance(&window, Appearance::light);
    EXPECT_EQ(appearanceOf(&window), Appearance::light);
    // The sidebar's dark pin is nearer to the row than the window's light one.
    EXPECT_EQ(appearanceOf(row), Appearance::dark);
    setApplicationAppearance(Appearance::light);
    // With no widget there is nothing to walk up from, so the application's own value is the
    // answer.
    EXPECT_EQ(appearanceOf(nullptr), Appearance::light);
}

} // namespace
} // namespace quorvel
