#pragma once
// One message of the conversation as a row: a question as a blue bubble at the right, an answer (or the
// thinking placeholder) as a card at the left beside the app's icon. The row belongs to its message's id and
// keeps its place when the message changes: the thinking placeholder turns into the answer in the same row.

#include "QuorvelApp/Design/Screen.hpp"
#include "QuorvelCore/Ask/AskChat.hpp"

#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace quorvel {

class AskMessageRow : public QWidget {
public:
    // Free space kept beside a bubble and beside an answer card.
    static constexpr int questionInset = 80;
    static constexpr int answerInset = 60;

    // `openScreen` runs when a source chip is clicked.
    AskMessageRow(const AskChat::Message& message, std::function<void(Screen)> openScreen,
                  QWidget* parent = nullptr);

    const Uuid& id() const { return id_; }
    // Shows the message's body; the content is built again only when the body changed.
    void setMessage(const AskChat::Message& message);
    const AskChat::Message::Body& body() const { return body_; }

private:
    void build();
    QWidget* questionBubble(const std::string& text);
    QWidget* answerCard(const AskChat::Message::Answer* answer);

    Uuid id_;
    AskChat::Message::Body body_;
    std::function<void(Screen)> openScreen_;
    QHBoxLayout* layout_;
};

} // namespace quorvel
