#pragma once
// The Integrations page: the MCP server switch, the AI apps found on this computer with a Connect button,
// the lines for setting one up by hand with Copy, the command-line link with its terminal preview, and the
// Shortcuts row.

#include "QuorvelApp/Settings/SettingsContext.hpp"
#include "QuorvelCore/Integrations/AIApp.hpp"

#include <QWidget>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

class QVBoxLayout;

namespace quorvel {

class SettingRow;
class TextLabel;

class IntegrationSettings : public QWidget {
public:
    explicit IntegrationSettings(SettingsContext context, QWidget* parent = nullptr);

    // Re-reads which apps are installed and connected and whether the tool link is there.
    void refresh();
    void setMcpOn(bool on);
    // Connects `app` and keeps the outcome sentence.
    void connectApp(AIApp app);
    // Links (true) or unlinks the command-line tool with administrator rights.
    void changeTool(bool install);
    void copySnippet();
    // The confirmation's message for `app`.
    std::string message(AIApp app) const;
    static std::string displayName(AIApp app);
    bool hasShortcuts() const;
    // Where the intents command of this bundle is.
    std::filesystem::path intentsCommand() const;

    const std::set<AIApp>& installed() const { return installed_; }
    const std::set<AIApp>& connected() const { return connected_; }
    const std::optional<std::string>& note() const { return note_; }
    bool toolInstalled() const { return toolInstalled_; }
    bool copied() const { return copied_; }
    bool mcpOn() const { return mcpOn_; }

private:
    void rebuildAssistants();
    void rebuildCommandLine();
    void ask(AIApp app);

    SettingsContext context_;
    bool mcpOn_ = false;
    std::set<AIApp> connected_;
    std::set<AIApp> installed_;
    std::optional<std::string> note_;
    bool toolInstalled_ = false;
    bool copied_ = false;
    QWidget* assistants_ = nullptr;
    QWidget* commandRow_ = nullptr;
    QVBoxLayout* assistantsLayout_ = nullptr;
    QVBoxLayout* commandLayout_ = nullptr;
};

} // namespace quorvel
