#pragma once
// The Ask Quorvel screen: the one conversation (AskChatHost) as questions in blue bubbles and answers on
// cards, the welcome while it is empty, and the composer below. The screen holds no conversation of its own;
// rows are keyed by message id and change in place, so the thinking row turns into its answer where it is.
// Each showing asks the launch argument's questions ("qv.ask") when the conversation is empty.

#include <QWidget>

#include <cstdint>
#include <vector>

class QAbstractButton;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class AppModel;
class AskChatHost;
class AskComposer;
class AskMessageRow;
class Pane;

class AskScreen : public QWidget {
public:
    explicit AskScreen(AppModel& model, QWidget* parent = nullptr);
    ~AskScreen() override;

    Pane* pane() const { return pane_; }
    AskComposer* composer() const { return composer_; }
    QAbstractButton* newChatButton() const { return newChat_; }
    QWidget* welcome() const { return welcome_; }
    QScrollArea* conversation() const { return scroll_; }
    const std::vector<AskMessageRow*>& rows() const { return rows_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildWelcome();
    void refresh();
    void syncRows();
    void scrollToEnd();

    AppModel& model_;
    AskChatHost& host_;
    std::uint64_t observer_ = 0;
    Pane* pane_ = nullptr;
    QAbstractButton* newChat_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* welcome_ = nullptr;
    std::vector<AskMessageRow*> rows_;
    AskComposer* composer_ = nullptr;
    QPropertyAnimation* scrolling_ = nullptr;
    // Set by a change of the conversation; the view keeps to its end while the new rows are laid out, until
    // the person scrolls.
    bool followEnd_ = false;
};

} // namespace quorvel
