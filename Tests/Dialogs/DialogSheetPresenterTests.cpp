// The app model's dialogs as sheets in the window's own appearance: where they appear, which button is
// which, and that the keyboard answers them.

#include "QuorvelApp/Design/Appearance.hpp"
#include "QuorvelApp/Design/ButtonStyles.hpp"
#include "QuorvelApp/Design/CapsuleButton.hpp"
#include "QuorvelApp/Design/TextLabel.hpp"
#include "QuorvelApp/Dialogs/DialogSheet.hpp"
#include "QuorvelApp/Dialogs/DialogSheetPresenter.hpp"
#include "QuorvelApp/Window/WindowOverlays.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The tags in title and text are deliberate input: the first test compares the labels with these
// exact strings. The last field being true gives the sheet its Cancel button; the message in the
// Escape test passes false there and gets none.
const Dialog forceQuit{"Force quit <b>x</b>?", "Gone <a href='y'>at once</a>.", "Force Quit", Dialog::Style::critical,
                       true, true};

// The design widgets carry no meta-object of their own, so they are found by name and checked by type.
template <typename Widget> Widget* childOf(QWidget* parent, const char* name)
{
    // findChildren searches the whole subtree but not the parent itself. A child with the right
    // name and the wrong type is passed over, so the search goes on to the next one instead of
    // giving up.
    for (QWidget* child : parent->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (auto* found = dynamic_cast<Widget*>(child))
            return found;
    return nullptr;
}

// Goes through every top-level window, so it finds a sheet inside the main window as well as one
// in a window of its own. An answered sheet is skipped because it stays in the widget tree while
// it fades out, and a test that presents twice must not get the old one.
DialogSheet* shownSheet()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* sheet = childOf<DialogSheet>(window, "dialogSheet"); sheet != nullptr && !sheet->answered())
            return sheet;
    return nullptr;
}

void settle()
{
    QTest::qWait(260); // the sheet's fade-out
    // A widget released with deleteLater goes away when its DeferredDelete event is delivered.
    // Sending these events here lets a test check at once that the sheet is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives each test a dark, active main window. The presenter is constructed without being told of
// it and so has to find the window itself.
struct MainWindow : ::testing::Test {
    MainWindow()
    {
        window.setObjectName(QStringLiteral("main"));
        window.resize(900, 600);
        setAppearance(&window, Appearance::dark);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window, so the hasFocus check depends on this wait. It is
        // an EXPECT because a fatal ASSERT cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    DialogSheetPresenter presenter;
    std::optional<bool> answer;
    // Each call overwrites the stored answer, so a second callback with another value would show
    // up in the test.
    std::function<void(bool)> record() { return [this](bool first) { answer = first; }; }
};

TEST_F(MainWindow, ASheetInTheWindowsAppearanceThatReturnConfirms)
{
    presenter.present(forceQuit, record());
    DialogSheet* sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(window.isAncestorOf(sheet)) << "a sheet on the main window, not a window of its own";
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QMessageBox*>(top), nullptr) << "no message box of the desktop's style";
    // The test sets the appearance on the window and not on the sheet, so dark has to come from
    // the window.
    EXPECT_EQ(appearanceOf(sheet), Appearance::dark);
    EXPECT_TRUE(sheet->hasFocus()) << "the keyboard goes to the sheet";

    // The texts exactly as given, never read as markup; the roles of the two buttons.
    auto* title = childOf<TextLabel>(sheet, "title");
    auto* text = childOf<TextLabel>(sheet, "text");
    ASSERT_TRUE(title != nullptr && text != nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Force quit <b>x</b>?"));
    EXPECT_EQ(text->text(), QStringLiteral("Gone <a href='y'>at once</a>."));
    EXPECT_EQ(sheet->firstButton()->text(), QStringLiteral("Force Quit"));
    EXPECT_EQ(sheet->firstButton()->style().kind, CapsuleButtonStyle::Kind::danger);
    ASSERT_NE(sheet->cancelButton(), nullptr);
    EXPECT_EQ(sheet->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(sheet->cancelButton()->style().kind, CapsuleButtonStyle::Kind::secondary);
    // Inside the window, below its top edge.
    const QRect placed(sheet->mapTo(&window, QPoint(0, 0)), sheet->size());
    EXPECT_TRUE(window.rect().contains(placed)) << placed.x() << "," << placed.y();
    EXPECT_EQ(placed.top(), DialogSheetPresenter::sheetTop);

    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_EQ(answer, true);
    // Escape would answer false, so a second callback would turn the stored true into false.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(answer, true) << "answered once";
    settle();
    EXPECT_EQ(childOf<DialogSheet>(&window, "dialogSheet"), nullptr) << "the sheet goes once answered";
}

TEST_F(MainWindow, EscapeCancelsAndAQuietConfirmationHasAPrimaryButton)
{
    presenter.present(Dialog{"Quit x?", "Save first.", "Quit x", Dialog::Style::informational, false, true}, record());
    DialogSheet* sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->firstButton()->style().kind, CapsuleButtonStyle::Kind::primary);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(answer, false);
    // Lets the first sheet disappear before the next one is presented on the same window.
    settle();

    // A message has its one button; Escape dismisses it too.
    answer.reset();
    presenter.present(Dialog{"Leave x running", "It restarts.", "Leave It Running", Dialog::Style::warning, false, false},
                      record());
    sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->cancelButton(), nullptr);
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Either value is accepted here: the test requires that the callback ran, not which answer a
    // one-button message gives to Escape.
    EXPECT_TRUE(answer.has_value());
    settle();
}

TEST_F(MainWindow, TheSheetFollowsTheWindowsSize)
{
    presenter.present(forceQuit, record());
    auto* overlay = childOf<SheetOverlay>(&window, "dialogOverlay");
    ASSERT_NE(overlay, nullptr);
    window.resize(1200, 700);
    // Delivers the resize before the geometry is compared.
    QApplication::processEvents();
    EXPECT_EQ(overlay->geometry(), window.rect());
    // For a width of 1200 the centre is 599, since QRect halves the sum of its left and right
    // edges, 0 and 1199.
    EXPECT_EQ(overlay->sheet()->geometry().center().x(), window.rect().center().x());
    shownSheet()->cancelButton()->click();
    settle();
}

TEST(DialogSheetPresenter, WithoutAMainWindowItHasAWindowOfItsOwnThatBlocksTheApp)
{
    // Uses no fixture, so there is no main window to attach to. The callback refers to a local
    // variable, so the sheet has to be answered before the test returns.
    DialogSheetPresenter presenter;
    std::optional<bool> answer;
    presenter.present(Dialog{"Quit x?", "Save first.", "Quit x", Dialog::Style::informational, false, true},
                      [&](bool first) { answer = first; });
    DialogSheet* sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);
    QWidget* window = sheet->window();
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint) << "no light title bar of the window manager";
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(answer, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace quorvel
