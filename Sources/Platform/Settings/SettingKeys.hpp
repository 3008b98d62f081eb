#pragma once
// Every key the programs keep in the settings store, with its default and how a stored value is read, in one
// place. Each key has one owner that reads it; settings pages and a few screens write them. Readers never
// fail: an absent value, and a value of the wrong kind, read as the default:
// - a Boolean whose default is on counts only a stored Boolean false as off (a number or a text is the
//   default); a Boolean whose default is off takes the store's loose Boolean reading (true, a non-zero number,
//   "YES"/"true"), so a value set by hand reads as it would on the platform the program was designed on;
// - a choice (a text from a fixed list) reads any other stored value, or none, as its default;
// - the sampling period accepts only 2, 5 or 10 seconds.
// Launch arguments ("-qv.key value") are not settings: they live for one run and are never written.

#include "QuorvelShared/RequestContract.hpp"

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class SettingsStore;

namespace SettingKeys {

struct BoolKey {
    std::string_view name;
    bool fallback = false;

    bool read(const SettingsStore& store) const;
    void write(SettingsStore& store, bool value) const;
};

// Reads `name` as a Boolean with default `fallback` by the rules above; for key families ("readout.cpu").
bool readBool(const SettingsStore& store, std::string_view name, bool fallback);

struct ChoiceKey {
    std::string_view name;
    std::string_view fallback;
    std::vector<std::string_view> allowed;

    std::string read(const SettingsStore& store) const;
    void write(SettingsStore& store, std::string_view value) const;
};

// A stored number with no default: absent (or not a number) until something measured it.
struct NumberKey {
    std::string_view name;

    std::optional<double> read(const SettingsStore& store) const;
    void write(SettingsStore& store, double value) const;
};

// The visible sampling period: the stored number as the settings page shows it, and the period it gives.
struct PeriodKey {
    std::string_view name;
    double fallback = 2;
    std::array<double, 3> accepted{2, 5, 10};

    // The stored number, whatever it is; none when absent or not a number.
    std::optional<double> stored(const SettingsStore& store) const;
    // The period in seconds: the stored number when it is one of the accepted ones, else the default.
    double read(const SettingsStore& store) const;
    void write(SettingsStore& store, double seconds) const;
};

// A structured value (JSON) whose owner decodes it; undecodable data reads as absent there.
struct DataKey {
    std::string_view name;
};

// --- Settings window ---
inline const ChoiceKey settingsTab{"settings.tab", "general",
                                   {"general", "menubar", "alerts", "privacy", "helper", "integrations"}};

// --- App shell and model ---
inline constexpr PeriodKey checkEvery{"checkEvery"};
// At start-up only a stored false is applied (no taskbar entry); this platform has no Dock otherwise.
inline constexpr BoolKey showInDock{"showInDock", true};
inline constexpr BoolKey onboarded{"onboarded", false};

// --- Windows and menu bar ---
inline constexpr BoolKey statusIconShow{"statusIcon.show", true};
// "readout.<kind>" (Boolean, off) and "readout.<kind>.style" ("text" or "graph"; network and graphics draw
// as graphs by default, the other kinds as text).
std::string readoutKey(std::string_view kind);
std::string readoutStyleKey(std::string_view kind);
std::string_view readoutStyleFallback(std::string_view kind);
std::string readReadoutStyle(const SettingsStore& store, std::string_view kind);
// The saved frame of the main window; when absent the window first opens at 1280 by 820.
inline constexpr DataKey mainWindowFrame{"NSWindow Frame main"};

// --- Alerts ---
inline const ChoiceKey alertDelivery{"alertDelivery", "notch", {"notch", "notificationCenter"}};
inline constexpr BoolKey alertSound{"alertSound", false};
inline constexpr BoolKey pauseDuringFocus{"pauseDuringFocus", true};
// Stored rules replace the default rule with the same identifier.
inline constexpr DataKey alertRules{"alertRules"};

// --- Questions and answers: the MCP server switch, also read by the companion tool ---
inline constexpr BoolKey integrationsMcp{QuitRequest::enabledKey, false};

// --- Helper link, fans and sound ---
inline constexpr BoolKey helperWanted{"helper.wanted", false};
inline constexpr DataKey fansCurve{"fans.curve"};
inline constexpr BoolKey fansQuietOnBattery{"fans.quietOnBattery", true};
inline constexpr BoolKey fansCoolWhileBuilding{"fans.coolWhileXcodeBuilds", true};
inline constexpr BoolKey soundPerAppVolume{"sound.perAppVolume", false};

// --- Developer tools ---
inline constexpr BoolKey agentsShowLimits{"agents.showLimits", false};

// --- System screens: the measured size of the applications and when it was measured (seconds since 1970) ---
inline constexpr NumberKey storageAppsBytes{"storage.appsBytes"};
inline constexpr NumberKey storageAppsAt{"storage.appsAt"};

// --- Model and sampling: "flag.<name>" overrides a feature flag's own default when present ---
std::string flagKey(std::string_view flagName);

} // namespace SettingKeys
} // namespace quorvel
