// Where the banner goes on screens with and without a camera housing (the housing only exists on fake
// screens here).

#include "QuorvelApp/Alerts/AlertDeliveryTitle.hpp"
#include "QuorvelApp/Alerts/BannerGeometry.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

BannerScreen external()
{
    // A 2560-wide screen with a 32-high top panel, primary.
    return {QRectF(0, 0, 2560, 1440), QRectF(0, 32, 2560, 1408), 0, true};
}

BannerScreen housing()
{
    // A built-in 1512 × 982 screen to the right, with a 38-high housing, not primary.
    return {QRectF(2560, 0, 1512, 982), QRectF(2560, 38, 1512, 944), 38, false};
}

TEST(BannerGeometry, ScreenChoice)
{
    EXPECT_FALSE(BannerGeometry::bannerScreen({}));
    EXPECT_EQ(BannerGeometry::bannerScreen({external(), housing()})->frame, housing().frame)
        << "the housing screen wins although it is second and not primary";
    BannerScreen secondary = external();
    secondary.isPrimary = false;
    BannerScreen primary = external();
    primary.frame.moveLeft(3000);
    EXPECT_EQ(BannerGeometry::bannerScreen({secondary, primary})->frame, primary.frame);
    EXPECT_EQ(BannerGeometry::bannerScreen({secondary})->frame, secondary.frame) << "no primary: the first";
}

TEST(AlertDeliveryTitle, TheBannerIsNamedAfterTheScreenItWouldUse)
{
    using AlertDeliveryTitle::title;
    EXPECT_EQ(title(AlertDelivery::notch, {external(), housing()}), "Banner from the notch");
    EXPECT_EQ(title(AlertDelivery::notch, {external()}), "Banner at the top of the screen");
    EXPECT_EQ(title(AlertDelivery::notch, {}), "Banner at the top of the screen");
    EXPECT_EQ(title(AlertDelivery::notificationCenter, {housing()}), "Notification Center");
}

TEST(BannerGeometry, Placement)
{
    const BannerPlacement attached = BannerGeometry::placement(housing());
    EXPECT_EQ(attached.frame, QRectF(2560 + 756 - 211, 0, 422, 38 + 66));
    EXPECT_TRUE(attached.attached);
    EXPECT_EQ(attached.topInset, 38);

    const BannerPlacement floating = BannerGeometry::placement(external());
    EXPECT_EQ(floating.frame, QRectF(1280 - 211, 32 + 8, 422, 66));
    EXPECT_FALSE(floating.attached);
    EXPECT_EQ(floating.topInset, 0);
}

} // namespace
} // namespace quorvel
