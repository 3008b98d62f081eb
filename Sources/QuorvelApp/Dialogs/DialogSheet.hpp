#pragma once
// One of the app model's dialogs drawn in the app's own appearance: a symbol for its style, the title, the
// text and the buttons at the bottom right ("Cancel", then the first button). Return presses the first
// button, Escape the cancelling one (a message's only button). Every text is plain, so a process name can
// never become a link. It answers once; later clicks or keys do nothing.

#include "QuorvelApp/Model/AppServices.hpp"

#include <QWidget>

#include <functional>

namespace quorvel {

class CapsuleButton;

class DialogSheet : public QWidget {
public:
    static constexpr int preferredWidth = 420;

    DialogSheet(const Dialog& dialog, std::function<void(bool firstButton)> answer, QWidget* parent = nullptr);

    const Dialog& dialog() const { return dialog_; }
    CapsuleButton* firstButton() const { return first_; }
    // None for a message, which has only its first button.
    CapsuleButton* cancelButton() const { return cancel_; }
    bool answered() const { return answered_; }

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void finish(bool firstButton);

    Dialog dialog_;
    std::function<void(bool)> answer_;
    CapsuleButton* first_ = nullptr;
    CapsuleButton* cancel_ = nullptr;
    bool answered_ = false;
};

} // namespace quorvel
