#pragma once
// The picture of a coding agent: the icon of the desktop app made by the same company when one is installed
// (the Claude app for Claude Code; the Codex app, else the ChatGPT app, for Codex), else the "terminal"
// symbol. The apps are looked up once per run, by desktop-file id, among this machine's desktop entries.

#include "QuorvelCore/Agents/AgentKind.hpp"

#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class DesktopAppCatalog;

class AgentIcon : public QWidget {
public:
    // Per agent, the bundle path of its desktop app; absent when none is installed.
    using Apps = std::map<AgentKind, std::optional<std::string>>;

    AgentIcon(AgentKind kind, double size, QWidget* parent = nullptr);

    AgentKind kind() const { return kind_; }
    // The app whose icon is drawn; absent when the symbol is.
    const std::optional<std::string>& appPath() const;

    // The desktop-file ids that stand for an agent's app, in order of preference.
    static const std::vector<std::string>& candidates(AgentKind kind);
    // The first candidate of each agent that `catalog` knows.
    static Apps appsIn(const DesktopAppCatalog& catalog);
    // appsIn() of this machine's desktop entries, read on first use and kept until the app quits.
    static const Apps& apps();

    // The symbol is drawn at this share of the icon's side.
    static constexpr double symbolScale = 0.6;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AgentKind kind_;
    double size_;
};

} // namespace quorvel
