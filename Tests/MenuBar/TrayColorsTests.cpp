// The panel's ink from the tray's announced colours, else from the desktop's colour scheme.

#include "QuorvelApp/MenuBar/TrayColors.hpp"
#include "QuorvelApp/MenuBar/TrayStatusItemHost.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Light ink means a dark panel and dark ink a light one. The desktop's appearance counts only when
// no ink colour can be read.
TEST(TrayColors, TheAnnouncedForegroundDecidesElseTheDesktop)
{
    struct Case {
        const char* name;
        std::optional<std::vector<std::uint32_t>> announced;
        Appearance desktop;
        bool dark;
    };
    // The first three values are the foreground's red, green and blue, each from 0 to 0xFFFF. The
    // rest are other colours and must not sway the result.
    const std::vector<std::uint32_t> blackInk{0, 0, 0, 0xFFFF, 0, 0, 0xFFFF, 0x8000, 0, 0, 0xFFFF, 0};
    const std::vector<std::uint32_t> whiteInk{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF, 0x8000, 0, 0, 0xFFFF, 0};
    const Case cases[] = {
        {"a light tray on a dark desktop", blackInk, Appearance::dark, false},
        {"a dark tray on a light desktop", whiteInk, Appearance::light, true},
        {"mid grey ink (#7F7F7F) is dark ink", std::vector<std::uint32_t>{0x7FFF, 0x7FFF, 0x7FFF}, Appearance::dark, false},
        {"nothing announced, light desktop", std::nullopt, Appearance::light, false},
        {"nothing announced, dark desktop", std::nullopt, Appearance::dark, true},
        {"too short to name a colour", std::vector<std::uint32_t>{0xFFFF, 0xFFFF}, Appearance::light, false},
    };
    for (const Case& c : cases) {
        // A list with fewer than three values also yields no colour, so that case takes the same
        // path as nothing announced.
        const std::optional<QColor> ink = c.announced ? TrayColors::foreground(*c.announced) : std::nullopt;
        EXPECT_EQ(TrayColors::panelIsDark(ink, c.desktop), c.dark) << c.name;
    }
    EXPECT_EQ(TrayColors::foreground(whiteInk), QColor(255, 255, 255));
    // 0x10000000 is capped at 0xFFFF and becomes 255, while 0x8000, about half, becomes 128.
    EXPECT_EQ(TrayColors::foreground({0x10000000, 0, 0x8000}), QColor(255, 0, 128)) << "out-of-range values are capped";
}

TEST(TrayColors, OffX11NothingIsAnnouncedAndTheDesktopDecides)
{
    EXPECT_FALSE(TrayColors::readAnnounced()); // the tests run on the offscreen platform
    // With nothing announced, the appearance given to the constructor is the only input left, so
    // the two hosts differ.
    EXPECT_FALSE(TrayStatusItemHost(Appearance::light).panelIsDark());
    EXPECT_TRUE(TrayStatusItemHost(Appearance::dark).panelIsDark());
}

} // namespace
} // namespace quorvel
