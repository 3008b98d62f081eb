// The popover's header as drawn: this app's own icon stands left of the health word. The app gives itself
// that icon at start-up; without it the header showed an empty square.

#include "QuorvelApp/MenuBar/AppIconArt.hpp"
#include "QuorvelApp/MenuBar/PopoverView.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

namespace quorvel {
namespace {

TEST(PopoverView, HeaderShowsTheAppsOwnIconLeftOfTheHealthWord)
{
    QApplication::setWindowIcon(AppIconArt::icon());
    testing::TemporaryFolder folder;
    AppModelFixture fixture(json::Value::object(), folder.path());
    PopoverView view(fixture.model());
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    view.adjustSize();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);

    // The 30-point icon sits inside the 16-point inset, centred on the header's line.
    const QColor iconCentre = image.pixelColor(16 + 15, 16 + 15);
    const QColor background = image.pixelColor(4, 4);
    EXPECT_NE(iconCentre, background) << "an icon, not the popover's background";
    EXPECT_GT(iconCentre.blue(), iconCentre.red()) << "the app's blue tile";
}

} // namespace
} // namespace quorvel
