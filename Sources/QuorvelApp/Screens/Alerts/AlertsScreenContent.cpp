/*
 * Turns alert events, rules and the focus state into the texts, menus and flags a screen can draw.
 * Nothing is stored here: results follow from the arguments, the translations and the clock
 * formatting. A rule's id goes into sentence(), which returns fixed words and menus in reading
 * order; menuTitle() and itemTitles() write those menus through valueTitle(), and choosing() turns
 * a picked value back into a rule. Alert times pass through whenKind() before when() words them.
 * The result of authorization() is meant as input for focusNote() and showsAllow().
 */
#include "QuorvelApp/Screens/Alerts/AlertsScreenContent.hpp"

#include "QuorvelApp/Design/ClockTime.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <cmath>
#include <limits>

namespace quorvel::alertsScreen {

namespace {

// In seconds. Stands in for a calendar day only when the calendar cannot step to the neighbouring
// one.
constexpr double day = 86400;

// The value with its fraction dropped, or none when it is not a number a whole number can hold.
std::optional<long long> whole(double value)
{
    // 2^63 as a double: every truncated value below it fits a long long.
    constexpr double limit = 9223372036854775808.0;
    // The bounds differ on purpose: -2^63 fits a long long, while 2^63 is already one too large.
    // Casting a double outside that range, or one that is not finite, is undefined behaviour, so
    // this test has to come before the cast.
    if (!std::isfinite(value) || value >= limit || value < -limit)
        return std::nullopt;
    // Truncation goes towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<long long>(std::trunc(value));
}

// The last number in each of these menus is the fallback shown for a rule without a stored value;
// here it is 50, also the first choice. The percentage is of one core, so 200 means two full
// cores.
RuleMenu cpuThreshold()
{
    return {RuleMenu::Field::threshold, {50, 80, 100, 200, 400}, RuleMenu::Unit::percent, 50};
}
// Values are seconds although the unit is minutes: the fallback 120 is shown as "2 min". The
// stored duration must stay in seconds too, because the same conversion writes it.
RuleMenu cpuDuration()
{
    return {RuleMenu::Field::duration, {60, 120, 300, 600}, RuleMenu::Unit::minutes, 120};
}
RuleMenu heatThreshold()
{
    return {RuleMenu::Field::threshold, {85, 90, 95, 100}, RuleMenu::Unit::degrees, 85};
}
RuleMenu batteryThreshold()
{
    return {RuleMenu::Field::threshold, {10, 15, 20, 25, 30}, RuleMenu::Unit::percent, 10};
}
RuleMenu diskThreshold()
{
    return {RuleMenu::Field::threshold, {5, 10, 20, 50, 100}, RuleMenu::Unit::gigabytes, 5};
}

// Translates at the call, so the part holds finished text. The absent menu is what marks it as a
// fixed piece.
SentencePart words(const char* english)
{
    return {quorvel::tr(english), std::nullopt};
}
SentencePart menu(RuleMenu menu)
{
    return {{}, std::move(menu)};
}

} // namespace

std::string subtitle(int unreadAlerts)
{
    if (unreadAlerts != 0)
        return trf("%lld new", unreadAlerts);
    return quorvel::tr("Nothing new");
}

// Walks back from the end of the log and stops at the limit, so a long log costs no more than a
// short one. With ten alerts it returns the tenth down to the third; with fewer than eight it
// returns them all, and an empty log gives an empty list.
std::vector<AlertEvent> recent(const std::vector<AlertEvent>& alerts)
{
    std::vector<AlertEvent> newest;
    for (auto it = alerts.rbegin(); it != alerts.rend() && newest.size() < recentCount; ++it)
        newest.push_back(*it);
    return newest;
}

// An alert without an answer, or with one other than these two, shows its bare detail.
std::string caption(const AlertEvent& event)
{
    if (event.answer == std::optional<std::string>("quit"))
        return trf("%@ \u00B7 you dealt with it", event.detail);
    if (event.answer == std::optional<std::string>("ignore"))
        return trf("%@ \u00B7 ignored", event.detail);
    return event.detail;
}

// The day's edges come from the calendar, since a day can last 23 or 25 hours when the clocks
// change. Ranges include their start and exclude their end: an alert raised exactly at midnight
// belongs to the day that begins. Dates from tomorrow on, like those before yesterday, come out as
// weekday.
WhenKind whenKind(double date, double now, const Calendar& calendar)
{
    const std::optional<double> today = calendar.startOfDay(now);
    // Without a start of day neither range can be built, so the weekday is the answer that needs
    // no comparison.
    if (!today)
        return WhenKind::weekday;
    const double tomorrow = calendar.addingDays(*today, 1).value_or(*today + day);
    const double yesterday = calendar.addingDays(*today, -1).value_or(*today - day);
    if (date >= *today && date < tomorrow)
        return WhenKind::time;
    if (date >= yesterday && date < *today)
        return WhenKind::yesterday;
    return WhenKind::weekday;
}

std::string when(double date, double now, const Calendar& calendar)
{
    switch (whenKind(date, now, calendar)) {
    case WhenKind::time:
        return clockTime::shortTime(date);
    case WhenKind::yesterday:
        return quorvel::tr("Yesterday");
    case WhenKind::weekday:
        break;
    }
    return clockTime::weekday(date);
}

// 150 seconds gives "2 min". A value that whole() rejects counts as 0 minutes.
std::string minutes(double seconds)
{
    return trf("%lld min", whole(seconds / 60).value_or(0));
}

std::string valueTitle(double value, RuleMenu::Unit unit)
{
    // Minutes leave first because they need the division by 60 and a translated text. This also
    // means an unusable duration reads "0 min", not a dash.
    if (unit == RuleMenu::Unit::minutes)
        return minutes(value);
    // A stored value no whole number can hold (not finite, beyond 64 bits) reads as a dash.
    const std::optional<long long> number = whole(value);
    const std::string digits = number ? std::to_string(*number) : "\u2013";
    switch (unit) {
    case RuleMenu::Unit::percent:
        return digits + "%";
    case RuleMenu::Unit::degrees:
        return digits + "\u00B0";
    case RuleMenu::Unit::gigabytes:
        return digits + " GB";
    case RuleMenu::Unit::minutes:
        break;
    }
    return digits;
}

// The stored value need not be one the menu offers: a threshold of 42 percent is shown as "42%". A
// heat rule with no threshold shows its fallback, "85°".
std::string menuTitle(const AlertRule& rule, const RuleMenu& menu)
{
    const std::optional<double>& stored = menu.field == RuleMenu::Field::threshold ? rule.threshold : rule.duration;
    return valueTitle(stored.value_or(menu.fallback), menu.unit);
}

std::vector<std::string> itemTitles(const RuleMenu& menu)
{
    std::vector<std::string> titles;
    for (double value : menu.values)
        titles.push_back(valueTitle(value, menu.unit));
    return titles;
}

// Works on a copy, so the caller's rule stays as it was until the result is handed on. The value
// is taken as given, without a check against the menu's choices.
AlertRule choosing(const AlertRule& rule, const RuleMenu& menu, double value)
{
    AlertRule chosen = rule;
    if (menu.field == RuleMenu::Field::threshold)
        chosen.threshold = value;
    else
        chosen.duration = value;
    return chosen;
}

// The parts must stay in reading order. The CPU rule has two menus, told apart by their field: the
// first sets the threshold, the second the duration.
std::vector<SentencePart> sentence(AlertRule::ID id)
{
    switch (id) {
    case AlertRule::ID::cpuApp:
        return {words("An app uses more than"), menu(cpuThreshold()), words("of a core for"), menu(cpuDuration())};
    case AlertRule::ID::memoryRed:
        return {words("Memory pressure turns red")};
    case AlertRule::ID::heat:
        return {words("Your Mac gets hotter than"), menu(heatThreshold())};
    case AlertRule::ID::batteryDrain:
        return {words("Battery drains faster than"), menu(batteryThreshold()), words("an hour")};
    case AlertRule::ID::hung:
        return {words("An app stops responding")};
    case AlertRule::ID::startupNew:
        return {words("A new startup item is added")};
    case AlertRule::ID::unsignedStart:
        return {words("An unsigned process starts from an unusual place")};
    case AlertRule::ID::diskFree:
        return {words("Free space drops under"), menu(diskThreshold())};
    case AlertRule::ID::actNow:
        break;
    }
    return {words("Your Mac needs you right now")};
}

std::string label(AlertRule::ID id)
{
    switch (id) {
    case AlertRule::ID::cpuApp:
        return quorvel::tr("An app uses a lot of CPU");
    case AlertRule::ID::memoryRed:
        return quorvel::tr("Memory pressure turns red");
    case AlertRule::ID::heat:
        return quorvel::tr("Your Mac gets hot");
    case AlertRule::ID::batteryDrain:
        return quorvel::tr("Battery drains fast");
    case AlertRule::ID::hung:
        return quorvel::tr("An app stops responding");
    case AlertRule::ID::startupNew:
        return quorvel::tr("A new startup item is added");
    case AlertRule::ID::unsignedStart:
        return quorvel::tr("An unsigned process starts");
    case AlertRule::ID::diskFree:
        return quorvel::tr("Free space drops");
    case AlertRule::ID::actNow:
        break;
    }
    return quorvel::tr("Your Mac needs you");
}

bool isAvailable(AlertRule::ID id, bool hungFlagOn)
{
    return id != AlertRule::ID::hung || hungFlagOn;
}

// Availability masks the switch without touching the rule: one stored as enabled shows off while
// unavailable and on again once it is available.
bool switchShowsOn(const AlertRule& rule, bool available)
{
    return rule.enabled && available;
}

std::optional<std::string> unavailableNote(AlertRule::ID id, bool available)
{
    if (id != AlertRule::ID::hung || available)
        return std::nullopt;
    return quorvel::tr("Arrives in a later update");
}

// Every state except unreadable counts as authorized, whatever the state itself says.
FocusAuthorization authorization(FocusState state)
{
    return state == FocusState::unreadable ? FocusAuthorization::notDetermined : FocusAuthorization::authorized;
}

std::optional<std::string> focusNote(bool pauseDuringFocus, FocusAuthorization authorization)
{
    if (!pauseDuringFocus || authorization == FocusAuthorization::authorized)
        return std::nullopt;
    return quorvel::tr("macOS hasn't let Quorvel see your Focus yet, so banners still show.");
}

// With the two authorizations there are, this is true exactly when focusNote() returns a text, so
// note and button appear together.
bool showsAllow(bool pauseDuringFocus, FocusAuthorization authorization)
{
    return pauseDuringFocus && authorization == FocusAuthorization::notDetermined;
}

} // namespace quorvel::alertsScreen
