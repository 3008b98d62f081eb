#pragma once
// One row of the sessions table: the agent with its picture and process count, the project, the state, when
// it started, CPU, memory and today's tokens; a hairline along its bottom edge. Its context menu opens the
// app the agent runs in and shows the project folder in the file manager.

#include "QuorvelApp/Screens/Agents/AgentsScreenContent.hpp"

#include <QWidget>

#include <functional>

namespace quorvel {

class TextLabel;

class AgentSessionRow : public QWidget {
public:
    static constexpr int height = 44;
    static constexpr int agentInset = 10;
    static constexpr int projectWidth = 200;
    static constexpr int stateWidth = 170;
    static constexpr int startedWidth = 90;
    static constexpr int cpuWidth = 70;
    static constexpr int memoryWidth = 90;
    static constexpr int tokensWidth = 110;
    static constexpr int tokensInset = 10;

    struct Actions {
        std::function<void(std::int32_t pid)> openIn;
        std::function<void(const std::string& folder)> showProject;
    };

    AgentSessionRow(const AgentSession& session, const agentsScreen::Row& cells, Actions actions,
                    QWidget* parent = nullptr);

    const agentsScreen::Row& cells() const { return cells_; }
    TextLabel* tokensLabel() const { return tokens_; }
    // The context menu's items, in order.
    QStringList menuItems() const;
    // Runs the menu item at `index` as if chosen.
    void choose(int index);

    // The heading row above the rows: the column titles and a hairline.
    static QWidget* heading();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    agentsScreen::Row cells_;
    std::optional<std::int32_t> openInPID_;
    Actions actions_;
    TextLabel* tokens_ = nullptr;
};

} // namespace quorvel
