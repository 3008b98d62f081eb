#pragma once
// Shows the app model's dialogs in the app's own appearance: as a sheet on the visible main window (object
// name "main"), over its dimmed content; without a visible main window, in a small window of its own that
// blocks the rest of the app until it is answered.

#include "QuorvelApp/Model/AppServices.hpp"

class QWidget;

namespace quorvel {

class DialogSheetPresenter final : public DialogPresenter {
public:
    // How far below the window's top edge a sheet hangs.
    static constexpr int sheetTop = 60;

    void present(const Dialog& dialog, std::function<void(bool firstButton)> done) override;
};

// A writer that puts text on the desktop clipboard, for DesktopWorkspace.
std::function<void(const std::string&)> clipboardWriter();

} // namespace quorvel
