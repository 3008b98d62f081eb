#pragma once
// What the settings pages say, worked out from plain values so each rule is tested without a window: the
// period titles, the captions of the privacy and helper rows, the paths on the Integrations page and the
// lines of the terminal preview.

#include "QuorvelApp/Helper/HelperClient.hpp"
#include "QuorvelCore/Alerts/AlertRule.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::SettingsText {

// "%lld seconds" with the fraction dropped; a value that is not a finite whole-number range reads as the
// period the sampler then uses, 2.
std::string seconds(double value);

// --- Alerts ---
// "%lld rules are on", counting the switched-on rules that the Alerts screen offers.
std::string rulesOn(const std::vector<AlertRule>& rules, bool hungFlagOn);

// --- Privacy ---
// "Nothing recorded yet" without a store or a recorded moment; else the size, " · since " and the day of the
// oldest recorded moment (minute or hour rows) as the locale writes a wide weekday, the day and a short month.
std::string historyCaption(bool hasStore, std::optional<double> oldestRecord, std::uint64_t sizeBytes,
                           const std::string& timeZone);
// The own-cost caption: still settling below 60 seconds since start, else the CPU share of one core.
std::string ownCost(double secondsSinceStart, double cpuOfOneCore, std::uint64_t footprint);
std::string helperCaption(const HelperClient::State& state);

// "On" while running, else "Off".
std::string helperWord(const HelperClient::State& state);

// --- Helper page ---
struct HelperStatus {
    std::string title;
    std::string caption;
    std::string button;
    bool primary = true;
    bool showsRepairRow = true;
    bool repairRowHasRemove = true;
    std::string closing;
};
HelperStatus helperStatus(const HelperClient::State& state);

// --- Integrations ---
// `path` with the home folder written "~" when the path starts with it at a folder boundary; any other
// path, or one where the home folder only appears later, is left as it is.
std::string tildePath(const std::string& path, const std::string& home);

// The Shortcuts row's caption: how to run the intents command at `command` and its actions; without the
// command, that this build has none.
std::string shortcutsCaption(const std::optional<std::string>& command);

// --- Terminal preview ---
struct TerminalLines {
    // The verdict word with its full stop, and the rest of the first status line; absent when the first
    // line has no full stop.
    std::optional<std::pair<std::string, std::string>> headline;
    // The second and third status lines, the first three why lines; empty lines dropped.
    std::vector<std::string> status;
    std::vector<std::string> why;
    // No answers yet: "Reading your Mac…" under the prompts.
    bool reading = false;
};
TerminalLines terminalLines(const std::optional<std::string>& statusText,
                            const std::optional<std::string>& whyText);

} // namespace quorvel::SettingsText
