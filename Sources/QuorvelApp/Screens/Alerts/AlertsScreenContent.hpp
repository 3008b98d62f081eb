#pragma once
// What the Alerts screen says: its subtitle, the newest alerts with their captions and times, each rule as a
// sentence with its menus and switch, and when the do-not-disturb note and its "Allow…" button show. Qt-free;
// the screen draws these and hands every change back to the app model.

#include "QuorvelApp/Model/AppServices.hpp"
#include "QuorvelCore/Alerts/AlertEvent.hpp"
#include "QuorvelCore/Alerts/AlertRule.hpp"
#include "QuorvelCore/Clock/Calendar.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel::alertsScreen {

// How many of the newest alerts the screen lists.
inline constexpr std::size_t recentCount = 8;

// "3 new", or "Nothing new" when every alert was read.
std::string subtitle(int unreadAlerts);
// The newest alerts of the log (oldest first), newest first, at most `recentCount`.
std::vector<AlertEvent> recent(const std::vector<AlertEvent>& alerts);
// The alert's detail, followed by " · you dealt with it" or " · ignored" after an answer.
std::string caption(const AlertEvent& event);

// When an alert was raised, in the words of the list: its time today, "Yesterday", else its weekday.
enum class WhenKind { time, yesterday, weekday };
WhenKind whenKind(double date, double now, const Calendar& calendar);
std::string when(double date, double now, const Calendar& calendar);

// "2 min": whole minutes of `seconds`, the fraction dropped.
std::string minutes(double seconds);

// A menu inside a rule's sentence: which field it sets, the values it offers, how they are written and what
// the title shows when the stored rule has no value.
struct RuleMenu {
    enum class Field { threshold, duration };
    enum class Unit { percent, degrees, gigabytes, minutes };
    Field field = Field::threshold;
    std::vector<double> values;
    Unit unit = Unit::percent;
    double fallback = 0;
    friend bool operator==(const RuleMenu&, const RuleMenu&) = default;
};
// "80%", "95°", "20 GB" (whole numbers, not translated) or "2 min".
std::string valueTitle(double value, RuleMenu::Unit unit);
// The closed menu's text for `rule`: its stored value, else the menu's fallback.
std::string menuTitle(const AlertRule& rule, const RuleMenu& menu);
std::vector<std::string> itemTitles(const RuleMenu& menu);
// The rule after choosing `value` in `menu`: only that field changes.
AlertRule choosing(const AlertRule& rule, const RuleMenu& menu, double value);

// The words of a rule's sentence, with menus where its numbers go.
struct SentencePart {
    std::string text;              // a fixed piece of the sentence, when `menu` is absent
    std::optional<RuleMenu> menu;  // a menu in the sentence
    friend bool operator==(const SentencePart&, const SentencePart&) = default;
};
std::vector<SentencePart> sentence(AlertRule::ID id);
// What assistive technologies call the rule's switch.
std::string label(AlertRule::ID id);

// The "An app stops responding" rule waits for its feature switch; every other rule is always available.
bool isAvailable(AlertRule::ID id, bool hungFlagOn);
// The switch shows on only for an available rule that is enabled.
bool switchShowsOn(const AlertRule& rule, bool available);
// "Arrives in a later update" under an unavailable rule.
std::optional<std::string> unavailableNote(AlertRule::ID id, bool available);

// Whether Quorvel may see the desktop's do-not-disturb state. A state that could be read counts as allowed;
// one that could not is not decided yet, so "Allow…" offers to read it again.
enum class FocusAuthorization { notDetermined, authorized };
FocusAuthorization authorization(FocusState state);
// The note under "Pause during Focus": while pausing is on and the state cannot be seen.
std::optional<std::string> focusNote(bool pauseDuringFocus, FocusAuthorization authorization);
bool showsAllow(bool pauseDuringFocus, FocusAuthorization authorization);

} // namespace quorvel::alertsScreen
