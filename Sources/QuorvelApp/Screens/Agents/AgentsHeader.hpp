#pragma once
// The top of the AI Agents screen: a round glyph and a status word, the headline, the detail sentence and,
// when an agent waits for the person in a known app, the button that brings that app to the front.

#include "QuorvelApp/Screens/Agents/AgentsScreenContent.hpp"

#include <QWidget>

#include <functional>

namespace quorvel {

class CapsuleButton;
class TextLabel;

class AgentsHeader : public QWidget {
public:
    // `openIn` runs with the process id of the waiting session's app when the button is pressed.
    explicit AgentsHeader(std::function<void(std::int32_t)> openIn, QWidget* parent = nullptr);

    void show(const agentsScreen::Header& header);
    const agentsScreen::Header& shown() const { return shown_; }

    TextLabel* word() const { return word_; }
    TextLabel* headline() const { return headline_; }
    TextLabel* detail() const { return detail_; }
    CapsuleButton* button() const { return button_; }

private:
    class Glyph;

    agentsScreen::Header shown_;
    std::function<void(std::int32_t)> openIn_;
    Glyph* glyph_ = nullptr;
    TextLabel* word_ = nullptr;
    TextLabel* headline_ = nullptr;
    TextLabel* detail_ = nullptr;
    CapsuleButton* button_ = nullptr;
};

} // namespace quorvel
