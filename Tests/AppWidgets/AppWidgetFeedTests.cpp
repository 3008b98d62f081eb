#include "QuorvelApp/Widgets/AppWidgetFeed.hpp"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(AppWidgetFeed, IconsAre64PixelPNGsAndAReloadWithoutABusDoesNothing)
{
    int argc = 1;
    char name[] = "AppWidgetsTests";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    // A path with no app behind it still gets the generic program icon.
    std::optional<std::string> png = AppWidgetFeed::iconPNG("/nonexistent/app");
    ASSERT_TRUE(png);
    QImage image =
        QImage::fromData(reinterpret_cast<const uchar*>(png->data()), static_cast<int>(png->size()), "PNG");
    EXPECT_EQ(image.width(), 64);
    EXPECT_EQ(image.height(), 64);
    AppWidgetFeed::reloadTimelines();
}

} // namespace
} // namespace quorvel
