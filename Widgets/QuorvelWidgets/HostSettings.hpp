#pragma once
// The host's own settings: which widgets are on the desktop and where each one sits. Kept in their own file
// beside the app's settings ($XDG_CONFIG_HOME/Quorvel/widgets.json), so the app's file is never touched.

#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelWidgetShared/WidgetKind.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quorvel {

class HostSettings {
public:
    struct Position {
        int x = 0;
        int y = 0;
        bool operator==(const Position&) const = default;
    };

    explicit HostSettings(SettingsStore& store) : store_(store) {}

    static std::filesystem::path defaultFile();

    // Every widget is shown until the person takes it off.
    bool isShown(WidgetKind kind) const;
    void setShown(WidgetKind kind, bool shown);
    // Where the person left the widget; absent until then, and for coordinates no screen could have.
    std::optional<Position> position(WidgetKind kind) const;
    void setPosition(WidgetKind kind, Position position);

private:
    static std::string key(WidgetKind kind, const char* field);
    SettingsStore& store_;
};

} // namespace quorvel
