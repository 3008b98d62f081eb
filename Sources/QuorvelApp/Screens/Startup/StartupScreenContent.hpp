#pragma once
// What the Startup Items screen says: which items a search shows and in which section, the header and
// subtitle, each item's name and second line, why a leftover is one, and the questions asked before a
// change. Qt-free; the screen draws these and hands each change to the app services.

#include "QuorvelApp/Model/AppServices.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeaderContent.hpp"
#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "QuorvelCore/Startup/StartupItem.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::startupScreen {

// Rows shown in "Starts for every user" before "Show All".
inline constexpr std::size_t everyUserLimit = 6;

// The items whose label or app name holds the search (spaces and tabs trimmed; case ignored); every item for
// an empty search. The names the screen shows are not searched.
std::vector<StartupItem> shown(const std::vector<StartupItem>& items, std::string_view search);
// Of the shown items: the leftovers, the user's own and the machine's (the last two without leftovers).
std::vector<StartupItem> leftovers(const std::vector<StartupItem>& shown);
std::vector<StartupItem> yours(const std::vector<StartupItem>& shown);
std::vector<StartupItem> system(const std::vector<StartupItem>& shown);

// The header over all items, whatever the search; before the first read, the "Checking" state.
PartHeaderContent header(const std::vector<StartupItem>& items, bool loaded);
std::string subtitle(const std::vector<StartupItem>& items, bool loaded);

// The name a person knows the item by: the guide's, its own file's, its app's helper, else its label.
std::string name(const StartupItem& item, const ProcessGuide* guide);
// The second line of a section row.
std::string what(const StartupItem& item, const ProcessGuide* guide);
// The app a leftover's missing program lay in, when it lay in an app bundle.
std::optional<std::string> deletedApp(const StartupItem& item);
// The second line of a leftover row; the home folder written "~".
std::string leftoverReason(const StartupItem& item, const std::string& home);
// `path` with the home folder at its start written "~", only where the home folder ends at a "/" (or the
// path ends): "/home/al" never shortens "/home/alice".
std::string withTilde(const std::string& path, const std::string& home);

// How many of a section's items get rows, and the count behind "%lld more".
struct SectionRows {
    std::size_t rows = 0;
    std::size_t more = 0;
    friend bool operator==(const SectionRows&, const SectionRows&) = default;
};
SectionRows sectionRows(std::size_t count, std::optional<std::size_t> limit);
// "Reading…" before the first read, then "Nothing here." for an empty section.
std::string emptySectionText(bool loaded);

// The leftovers section's title, and the items "Remove All %lld" removes (the user's own, two or more).
std::string leftoverTitle(std::size_t count);
std::vector<StartupItem> removableLeftovers(const std::vector<StartupItem>& leftovers);

// The questions before a switch and before a removal, and the toasts after.
Dialog switchQuestion(bool enable, const std::string& name);
Dialog removeQuestion(const std::vector<StartupItem>& items, const ProcessGuide* guide);
std::string switchRefused();
std::string removeResult(bool allMoved);

} // namespace quorvel::startupScreen
