/*
 * Turns a Dialog into a QMessageBox and reports the choice when the box finishes. build() and
 * present() are tied together by the object name "first": build() gives it to the confirming
 * button, and present() compares the clicked button against it. Showing does not block, so
 * present() returns before the user has answered and the result arrives through the callback.
 */
#include "QuorvelApp/Dialogs/MessageBoxPresenter.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace quorvel {

namespace {

QWidget* visibleMainWindow()
{
    // A main window that exists but is hidden is passed over, so the dialog does not become the
    // child of a window nobody can see.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("main") && window->isVisible())
            return window;
    return nullptr;
}

QMessageBox::Icon iconFor(Dialog::Style style)
{
    switch (style) {
    case Dialog::Style::informational:
        return QMessageBox::Information;
    case Dialog::Style::warning:
        return QMessageBox::Warning;
    case Dialog::Style::critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QMessageBox* MessageBoxPresenter::build(const Dialog& dialog, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setIcon(iconFor(dialog.style));
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(dialog.title));
    box->setInformativeText(QString::fromStdString(dialog.text));
    // The informative text guesses its format on its own; names from other programs must stay plain.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QPushButton* first = box->addButton(QString::fromStdString(dialog.button),
                                        dialog.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    first->setObjectName(QStringLiteral("first"));
    if (dialog.hasCancel) {
        QPushButton* cancel = box->addButton(QString::fromStdString(quorvel::tr("Cancel")), QMessageBox::RejectRole);
        // Named explicitly so that Escape and closing the box count as Cancel, whatever role the
        // first button has.
        box->setEscapeButton(cancel);
    }
    box->setDefaultButton(first);
    return box;
}

void MessageBoxPresenter::present(const Dialog& dialog, std::function<void(bool)> done)
{
    QWidget* main = visibleMainWindow();
    QMessageBox* box = build(dialog, main);
    // Nobody keeps the pointer after present() returns, so the box deletes itself once closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [box, done = std::move(done)](int) {
        QAbstractButton* clicked = box->clickedButton();
        // True only for the first button; Cancel, or a finish with no button clicked, gives false.
        done(clicked && clicked->objectName() == QStringLiteral("first"));
    });
    // With a main window only that window is blocked; without one the box stands alone, blocks the
    // whole application and is activated to come to the front.
    if (main) {
        box->setWindowModality(Qt::WindowModal);
        box->open();
    } else {
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
        box->activateWindow();
    }
}

std::function<void(const std::string&)> clipboardWriter()
{
    return [](const std::string& text) { QApplication::clipboard()->setText(QString::fromStdString(text)); };
}

} // namespace quorvel
