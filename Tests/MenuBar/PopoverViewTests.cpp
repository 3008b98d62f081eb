// The popover's header as drawn: this app's own icon stands left of the health word. The app gives itself
// that icon at start-up; without it the header showed an empty square. Closed, the popover does no work for
// published updates and shows the newest one when it opens.

#include "QuorvelApp/MenuBar/AppIconArt.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/MenuBar/PopoverView.hpp"
#include "QuorvelApp/MenuBar/StatusItemController.hpp"
#include "QuorvelApp/Model/AppModelFixture.hpp"
#include "Platform/Settings/AtomicFile.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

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

json::Value fixture(const std::string& name)
{
    const auto contents = AtomicFile::read(std::string(QUORVEL_FIXTURES_DIR) + "/AppModel/" + name + ".json");
    return contents ? json::parse(*contents).value_or(json::Value::object()) : json::Value::object();
}

// The texts the popover shows now (a replaced body waits for deletion, hidden).
QStringList shownTexts(const PopoverView& view)
{
    QStringList texts;
    for (const QWidget* child : view.findChildren<QWidget*>())
        if (const auto* label = dynamic_cast<const TextLabel*>(child); label && label->isVisibleTo(&view))
            texts << label->text();
    return texts;
}

TEST(PopoverView, ClosedItSkipsPublishedUpdatesAndOpensOnTheNewest)
{
    testing::TemporaryFolder folder;
    AppModelFixture model(fixture("calm"), folder.path());
    PopoverWindow popover(model.model(), {});
    popover.setAttribute(Qt::WA_DontShowOnScreen);
    const PopoverView& view = *popover.view();
    ASSERT_TRUE(shownTexts(view).contains("Your computer is fine")) << shownTexts(view).join(" | ").toStdString();

    model.model().loadPublishedState(AppModelFixture::decode(fixture("busy")));
    EXPECT_TRUE(shownTexts(view).contains("Your computer is fine")) << "closed: nothing rebuilt";

    popover.present(std::nullopt, QPoint(100, 10), false);
    const QStringList opened = shownTexts(view);
    EXPECT_TRUE(opened.contains("Firefox ESR is slowing your computer down")) << opened.join(" | ").toStdString();
    EXPECT_FALSE(opened.contains("Your computer is fine"));
    EXPECT_GE(popover.height(), view.sizeHint().height()) << "sized for what it shows";

    // Open, a new update shows at once.
    model.model().loadPublishedState(AppModelFixture::decode(fixture("calm")));
    EXPECT_TRUE(shownTexts(view).contains("Your computer is fine"));
}

} // namespace
} // namespace quorvel
