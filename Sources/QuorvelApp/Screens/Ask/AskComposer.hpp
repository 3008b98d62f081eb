#pragma once
// The bottom of the Ask screen: the suggested questions, the question field with its send button, and the
// line that says whether answers are reworded here. It asks nothing itself: `onAsk` gets each question to
// ask, and the field is emptied after every Return, send or suggestion, whether or not the question is taken.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QLineEdit;

namespace quorvel {

class TextLabel;

class AskComposer : public QWidget {
public:
    static constexpr int fieldHeight = 44;
    static constexpr int suggestionHeight = 30;
    static constexpr int sendSize = 30;

    AskComposer(const std::vector<std::string>& suggestions, const std::string& footnote,
                QWidget* parent = nullptr);

    std::function<void(const std::string& question)> onAsk;

    // While an answer is being worked out the suggestions and the send button are disabled; Return still
    // empties the field.
    void setBusy(bool busy);
    void focusField();

    QLineEdit* field() const { return field_; }
    QAbstractButton* sendButton() const { return send_; }
    const std::vector<QAbstractButton*>& suggestionButtons() const { return suggestions_; }
    TextLabel* footnote() const { return footnote_; }

private:
    void submit(const std::string& question);
    void refreshSend();

    QLineEdit* field_;
    QAbstractButton* send_;
    std::vector<QAbstractButton*> suggestions_;
    TextLabel* footnote_;
    bool busy_ = false;
};

} // namespace quorvel
