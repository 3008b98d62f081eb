// Where the popover opens for a panel at the top, at the bottom, and without an item position.

#include "QuorvelApp/MenuBar/PopoverPlacement.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(PopoverPlacement, Table)
{
    const QRect screen(0, 28, 1920, 1052);
    const QSize popover(360, 400);
    EXPECT_EQ(PopoverPlacement::frame(QRect(1800, 2, 24, 24), {}, popover, screen), QRect(1560, 30, 360, 400))
        << "under a top panel's item, kept inside the right edge";
    EXPECT_EQ(PopoverPlacement::frame(QRect(900, 1050, 24, 24), {}, popover, screen), QRect(731, 646, 360, 400))
        << "above a bottom panel's item";
    EXPECT_EQ(PopoverPlacement::frame(std::nullopt, QPoint(10, 5), popover, screen), QRect(0, 28, 360, 400))
        << "at the click, clamped to the usable area";
}

} // namespace
} // namespace quorvel
