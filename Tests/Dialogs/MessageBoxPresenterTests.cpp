/*
 * Checks how a Dialog is turned into a QMessageBox. One test builds the box directly and inspects
 * its text format, buttons and icon, while the others present it, answer it and read what the
 * callback stored. With a main window the box is that window's child and blocks just that window;
 * without one it is a top-level window that blocks the application.
 */
#include "QuorvelApp/Dialogs/MessageBoxPresenter.hpp"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(MessageBoxPresenter, ShowsOutsideNamesAsPlainText)
{
    Dialog dialog{"Quit <b>x</b>?", "We don\u2019t have a guide for <a href='y'>y</a> yet.", "Quit", Dialog::Style::informational,
                  false, true};
    std::unique_ptr<QMessageBox> box(MessageBoxPresenter::build(dialog, nullptr));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // QMessageBox keeps the informative text in a label of its own, under this internal Qt name,
    // so its format is checked separately from the box's.
    auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(informative, nullptr);
    EXPECT_EQ(informative->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->buttons().size(), 2);
    EXPECT_EQ(box->icon(), QMessageBox::Information);
}

TEST(MessageBoxPresenter, AnswersWithTheFirstButtonOnTheMainWindow)
{
    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.show();
    MessageBoxPresenter presenter;
    std::optional<bool> answer;
    presenter.present(Dialog{"Force quit x?", "Gone at once.", "Force Quit", Dialog::Style::critical, true, true},
                      [&](bool first) { answer = first; });
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    box->findChild<QPushButton*>(QStringLiteral("first"))->click();
    QApplication::processEvents();
    EXPECT_EQ(answer, true);
}

TEST(MessageBoxPresenter, CancelIsNotTheFirstButton)
{
    MessageBoxPresenter presenter;
    std::optional<bool> answer;
    presenter.present(Dialog{"Quit x?", "Save first.", "Quit x", Dialog::Style::informational, false, true},
                      [&](bool first) { answer = first; });
    QMessageBox* box = nullptr;
    // Without a main window the box is no child of a known widget, so it is looked up among the
    // visible top-level windows.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible())
            box = found;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    // Closes the box as Escape would, without a click on the first button.
    box->reject();
    QApplication::processEvents();
    EXPECT_EQ(answer, false);
}

} // namespace
} // namespace quorvel
