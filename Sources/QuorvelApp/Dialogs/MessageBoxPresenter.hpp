#pragma once
// Shows the app model's dialogs as message boxes: window-modal on the visible main window (object name
// "main"), else application-modal. Every text is plain, so a process name can never become a link.

#include "QuorvelApp/Model/AppServices.hpp"

class QMessageBox;
class QWidget;

namespace quorvel {

class MessageBoxPresenter final : public DialogPresenter {
public:
    void present(const Dialog& dialog, std::function<void(bool firstButton)> done) override;

    // The message box for `dialog`, not yet shown (tests look at it).
    static QMessageBox* build(const Dialog& dialog, QWidget* parent);
};

// A writer that puts text on the desktop clipboard, for DesktopWorkspace.
std::function<void(const std::string&)> clipboardWriter();

} // namespace quorvel
