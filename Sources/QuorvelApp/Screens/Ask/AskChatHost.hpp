#pragma once
// The app's one Ask conversation, made with the app model's services the first time the Ask screen is built
// and kept as a child of the app model until the app quits: leaving the screen and coming back shows the same
// conversation. It also runs the questions given at launch ("qv.ask"), which go on being asked after the
// screen is left.

#include "QuorvelCore/Ask/AskChat.hpp"

#include <QObject>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

class AppModel;

class AskChatHost : public QObject {
public:
    // Seconds between two looks at whether the next launch question may be asked.
    static constexpr double launchCheckEvery = 0.3;

    // The model's conversation, made on first use over the model's services and this system's rewriter.
    static AskChatHost& of(AppModel& model);
    // Makes the model's conversation over `services` unless one was made already (tests, the screenshot
    // tool).
    static AskChatHost& install(AppModel& model, AskChat::Services services);

    AskChat& chat() { return *chat_; }
    // Asks `text` over what is newest now: the latest sampling pass (shown or not), the guide and history.
    void ask(const std::string& text);
    AskChat::Inputs inputs() const;

    // Asks `questions` in turn, each once the model has data and the conversation is idle, looking at once
    // and then every 0.3 seconds. Nothing is asked when the conversation already has messages, or while an
    // earlier list is still being asked (so a screen shown twice does not ask everything twice).
    void askAtLaunch(std::vector<std::string> questions);
    bool askingAtLaunch() const { return !launchQuestions_.empty(); }
    // One look: asks the next launch question when it may be asked; returns whether it asked.
    bool askNextLaunchQuestion();

private:
    AskChatHost(AppModel& model, AskChat::Services services);
    static AskChat::Services liveServices(AppModel& model, QObject* context);
    void scheduleLaunchCheck();

    AppModel& model_;
    std::unique_ptr<AskChat> chat_;
    std::deque<std::string> launchQuestions_;
    bool launchCheckScheduled_ = false;
};

} // namespace quorvel
