// The inline pop-up field: its size follows the title and never squeezes it, a click anywhere on the field
// opens the caller's choices in order, and a choice runs the caller's action without changing the title.

#include "QuorvelApp/Design/Fonts.hpp"
#include "QuorvelApp/Design/InlinePopUp.hpp"
#include "QuorvelApp/Design/TabularText.hpp"

#include "QtApp.hpp"

#include <QHBoxLayout>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace quorvel {
namespace {

// Builds three items whose actions append their own title to chosen. The vector is held by pointer
// and has to outlive the items; the titles are string literals, so capturing the bare pointers is
// fine.
std::vector<InlinePopUpItem> choices(std::vector<QString>* chosen)
{
    std::vector<InlinePopUpItem> items;
    for (const char* title : {"2 sec", "5 sec", "Rock & Roll"})
        items.push_back({QString::fromUtf8(title), [chosen, title] { chosen->push_back(title); }});
    return items;
}

TEST(InlinePopUp, WidthFollowsTheWholeTitle)
{
    testing::qtApp();
    // Has to match the font the field draws its title in, tabular digits included, or the expected
    // width would be measured from different text.
    const QFont font = makeFont({13, FontWeight::regular, FontDesign::standard, true});
    for (const QString& title : {QStringLiteral("5 sec"), QStringLiteral("90%"),
                                 QStringLiteral("Banner at the top of the screen, every time it happens")}) {
        SCOPED_TRACE(title.toStdString());
        InlinePopUp field(title, {});
        // The title's width is rounded up so that no fraction of it is lost. A title measuring
        // 30.2 gives 11 + 31 + 6 + 8 + 8 = 64, with a fixed height of 26.
        const double expected = 11 + std::ceil(tabularWidth(font, title)) + 6 + 8 + 8;
        EXPECT_DOUBLE_EQ(inlinePopUp::width(tabularWidth(font, title)), expected);
        EXPECT_EQ(field.sizeHint(), QSize(static_cast<int>(std::ceil(expected)), 26));
    }
    // In a row narrower than the title, the field keeps its natural size.
    QWidget row;
    row.setAttribute(Qt::WA_DontShowOnScreen);
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* field = new InlinePopUp(QStringLiteral("Banner at the top of the screen"), {});
    layout->addWidget(field);
    row.resize(60, 40);
    row.show();
    // Applies the layout at once, since no event loop runs here to do it later.
    layout->activate();
    EXPECT_EQ(field->size(), field->sizeHint());
}

TEST(InlinePopUp, AClickAnywhereOnTheFieldOpensTheChoicesInOrder)
{
    testing::qtApp();
    std::vector<QString> chosen;
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto* field = new InlinePopUp(QStringLiteral("5 sec"), choices(&chosen), &window);
    field->resize(field->sizeHint());
    window.resize(200, 60);
    window.show();
    // Takes off the two 8s that end the width formula, then 3, which lands in the middle of the 6
    // before them.
    const int chevronGap = field->width() - 8 - 8 - 3; // between the title and the chevron
    // Near one corner, in the left padding, in the gap, and near the opposite corner.
    for (const QPoint at : {QPoint(2, 2), QPoint(5, 13), QPoint(chevronGap, 13),
                            QPoint(field->width() - 2, field->height() - 2)}) {
        SCOPED_TRACE(at.x());
        QTest::mouseClick(field, Qt::LeftButton, {}, at);
        // Stops the test here on a null menu, because the next lines dereference it.
        ASSERT_NE(field->openMenu(), nullptr);
        const QList<QAction*> actions = field->openMenu()->actions();
        ASSERT_EQ(actions.size(), 3);
        EXPECT_EQ(actions[0]->text(), "2 sec");
        EXPECT_EQ(actions[1]->text(), "5 sec");
        // '&' is shown as written, not taken as a shortcut marker.
        EXPECT_EQ(actions[2]->text(), "Rock && Roll");
        // Each pass starts with the menu closed, so the next click has to open it anew.
        field->openMenu()->close();
    }
    // Opening the menu and closing it without a choice runs no action.
    EXPECT_TRUE(chosen.empty());
}

TEST(InlinePopUp, AChoiceRunsItsActionClosesTheMenuAndLeavesTheTitle)
{
    testing::qtApp();
    std::vector<QString> chosen;
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto* field = new InlinePopUp(QStringLiteral("5 sec"), choices(&chosen), &window);
    window.show();
    QTest::mouseClick(field, Qt::LeftButton);
    QMenu* menu = field->openMenu();
    ASSERT_NE(menu, nullptr);
    QAction* first = menu->actions()[0];
    // Clicks where the entry is laid out instead of triggering the action, so the menu's own mouse
    // handling is tested too.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(first).center());
    EXPECT_EQ(chosen, std::vector<QString>{"2 sec"});
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(field->text(), "5 sec");

    // The title changes only when the caller sets new content; the accessible name has to follow
    // it.
    field->setContent(QStringLiteral("2 sec"), choices(&chosen));
    EXPECT_EQ(field->text(), "2 sec");
    EXPECT_EQ(field->accessibleName(), "2 sec");
}

// The caller redraws after a choice, which may replace the field while its menu is still handing over.
TEST(InlinePopUp, AChoiceMayRemoveTheField)
{
    testing::qtApp();
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto* field = new InlinePopUp(QStringLiteral("Off"), {}, &window);
    bool ran = false;
    // The action deletes the widget whose menu is still handling the click. Deleting a child also
    // takes it out of its parent, so the window does not delete it a second time.
    field->setContent(QStringLiteral("Off"), {{QStringLiteral("On"), [&] {
                                                   ran = true;
                                                   delete field;
                                               }}});
    window.show();
    QTest::mouseClick(field, Qt::LeftButton);
    QMenu* menu = field->openMenu();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
    EXPECT_TRUE(ran);
    // Carries out deletions put off with deleteLater while still inside the test, so that a menu
    // freed late is freed here and not in a later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace quorvel
