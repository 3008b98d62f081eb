#pragma once
// The AI Agents screen: whether a coding agent waits for the person, the sessions open in which projects with
// what they cost, and today's tokens and plan limits. It refreshes from its own watcher: a pass at once, then
// one a second until the app has its first data and one every five seconds after; a pass starts only after
// the previous one's result is shown, and results that come back after the screen has gone are dropped.
// The loop follows the main window: while it is hidden no pass runs and the watcher is let go (a pass it has
// in hand ends on the watcher's own thread, so neither hiding nor leaving the screen waits for it); showing
// the window again starts a new watcher with a pass at once.

#include "QuorvelApp/Model/KeyedLoad.hpp"
#include "QuorvelApp/Screens/Agents/AgentsScreenContent.hpp"
#include "QuorvelApp/Screens/PartScreens/PartScreenFrame.hpp"
#include "QuorvelCore/Agents/AgentWatcher.hpp"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace quorvel {

class AgentSessionRow;
class AgentsHeader;
class AppModel;
class LimitsCard;
class TextLabel;
class TokensCard;

class AgentsScreen : public QWidget {
public:
    static constexpr double periodBeforeData = 1;
    static constexpr double periodWithData = 5;
    static constexpr const char* showLimitsKey = "agents.showLimits";

    // Where the passes come from: `refresh` runs through `run`, off the main thread.
    struct Source {
        std::function<AgentWatcher::Result(const Snapshot&)> refresh;
        std::function<void(std::function<void()>)> run;
        // Whatever `refresh` and `run` need alive while the screen exists (the watcher).
        std::shared_ptr<void> keep;

        // A new watcher of the current user's home, refreshed on its own thread. Work handed to it keeps it
        // alive, so the last reference may go while a pass runs: the watcher then ends on its own thread.
        static Source watcher(std::unique_ptr<AgentWatcher> watcher);
    };
    // Makes the source of a run of passes: once when the screen opens and again each time the window shows.
    using SourceMaker = std::function<Source()>;
    // A new watcher of the current user's home each time.
    static SourceMaker newWatcher();

    explicit AgentsScreen(AppModel& model, QWidget* parent = nullptr);
    AgentsScreen(AppModel& model, SourceMaker makeSource, QWidget* parent = nullptr);
    ~AgentsScreen() override;

    const std::vector<AgentSession>& sessions() const { return sessions_; }
    const AgentTokens& tokens() const { return tokens_; }
    bool loaded() const { return loaded_; }
    // Passes started so far.
    int passes() const { return load_.starts(); }
    bool passUnderWay() const { return passUnderWay_; }

    QString subtitle() const;
    AgentsHeader* header() const { return header_; }
    TextLabel* emptyNote() const { return empty_; }
    const std::vector<AgentSessionRow*>& rows() const { return rows_; }
    TokensCard* tokensCard() const { return tokensCard_; }
    LimitsCard* limitsCard() const { return limitsCard_; }

private:
    QWidget* buildTable();
    QWidget* buildCards();
    void pass();
    void apply(AgentWatcher::Result result);
    void scheduleNext();
    void runOnSource(std::function<void()> work);
    // Stops the loop and lets the watcher go; the next pass makes a new one.
    void rest();
    void windowVisibilityChanged();
    void show();
    void showRows();
    void openIn(std::int32_t pid);
    void showProject(const std::string& folder);
    double now() const;
    int currentHour() const;
    agentsScreen::ClockTexts clockTexts() const;

    AppModel& model_;
    SourceMaker makeSource_;
    // Empty while the loop rests.
    Source source_;
    // Counts the loop's runs: a scheduled pass of an earlier run does nothing.
    int run_ = 0;
    PartScreenFrame frame_;
    std::vector<AgentSession> sessions_;
    AgentTokens tokens_;
    bool loaded_ = false;
    bool passUnderWay_ = false;
    KeyedLoad<AgentWatcher::Result> load_;

    AgentsHeader* header_ = nullptr;
    QVBoxLayout* rowsColumn_ = nullptr;
    std::vector<AgentSessionRow*> rows_;
    std::vector<agentsScreen::Row> shownRows_;
    TextLabel* empty_ = nullptr;
    TokensCard* tokensCard_ = nullptr;
    LimitsCard* limitsCard_ = nullptr;
};

} // namespace quorvel
