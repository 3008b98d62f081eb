/*
 * Turns battery samples, energy totals, app groups and sleep holds into the texts, tones and rows
 * of the battery screen. The functions keep no state between calls; times such as now come in as
 * arguments. shares() makes percentages out of history totals, and header() and meterValue() work
 * on its result, so the order of the apps given to shares() matters further on. quitTip() and
 * awakeRows() return pointers into the caller's vector of groups, which must stay alive and
 * unchanged while their results are in use.
 */
#include "QuorvelApp/Screens/Battery/BatteryScreenContent.hpp"

#include "QuorvelApp/Design/ClockTime.hpp"
#include "QuorvelApp/Design/WholeNumber.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Grouping/Phrases.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace quorvel::batteryScreen {

namespace {

// Shared by subtitle(), usageCaption() and rangeStart() so the three agree on when a range starts
// at the unplugging. After true, both the sample and its unpluggedAt may be dereferenced.
bool unpluggedWithTime(const std::optional<BatterySample>& battery)
{
    return battery && battery->onBattery && battery->unpluggedAt;
}

// Returns the word and writes the matching tone through the reference. The limits are inclusive:
// 10 is low, 10.5 and 20 are getting low, 20.5 is normal. On power the tone stays ok whatever the
// charge.
std::string status(const BatterySample& battery, Tone& tone)
{
    tone = Tone::ok;
    if (battery.onBattery) {
        if (battery.percent <= 10) {
            tone = Tone::bad;
            return tr("Low");
        }
        if (battery.percent <= 20) {
            tone = Tone::warn;
            return tr("Getting low");
        }
        return tr("Normal");
    }
    return battery.isCharging ? tr("Charging") : tr("Plugged in");
}

std::string title(const BatterySample& battery, BatteryMode mode, const EnergyUse& energy)
{
    // The front entry is taken as the biggest user, which holds as long as shares() received its
    // apps with the most energy first. Below a share of 5 no app is named and the title falls back
    // to the power state.
    const bool named = !energy.usage.empty() && energy.usage.front().share >= 5;
    // The session title speaks of the unplugging, so it needs a running discharge; the week title
    // below is used on power as well.
    if (named && mode == BatteryMode::session && battery.onBattery)
        return trf("%@ used the most battery since you unplugged.", Phrases::shortName(energy.usage.front().app.name));
    if (named && mode == BatteryMode::week)
        return trf("%@ used the most energy this week.", Phrases::shortName(energy.usage.front().app.name));
    if (battery.onBattery)
        return tr("Your battery is draining at a normal pace.");
    if (battery.isCharging)
        return tr("Your Mac is charging.");
    return tr("Your Mac is plugged in and full enough.");
}

std::string detail(const BatterySample& battery, const EnergyUse& energy, double now)
{
    const std::string percent = Format::percent(battery.percent, false);
    if (battery.onBattery && battery.unpluggedAt && battery.percentAtUnplug) {
        // Charge that rose since the unplugging counts as 0 used, not as a negative number. From
        // 80 down to 73 gives 7.
        const long long used = std::max(0LL, wholeNumber::rounded(*battery.percentAtUnplug - battery.percent));
        // A clock set back behind the unplugging gives a duration of 0.
        const std::string took = Format::duration(std::max(0.0, now - *battery.unpluggedAt));
        std::string text = battery.sawUnplug ? trf("You've used %lld%% in %@.", used, took)
                                             : trf("You've used %lld%% since Quorvel started watching, %@ ago.",
                                                   used, took);
        // otherShare is missing when the shares were taken of the apps' own total; there is then
        // nothing to say about the rest of the Mac.
        if (energy.otherShare && *energy.otherShare >= 20)
            text += " " + trf("About %lld%% of that went to the display and the rest of the Mac, not to any one app.",
                              wholeNumber::rounded(*energy.otherShare));
        return text;
    }
    if (battery.onBattery)
        return trf("It's at %@.", percent);
    // Without an estimate the text makes no claim about when the battery will be full.
    if (!battery.minutesToFull)
        return trf("It's at %@. Unplug and Quorvel will show where the charge goes.", percent);
    return trf("It's at %@ and should be full in %@.", percent, Format::timeLeft(*battery.minutesToFull));
}

} // namespace

std::string modeTitle(BatteryMode mode)
{
    return mode == BatteryMode::week ? tr("7 Days") : tr("Since Unplugged");
}

std::string subtitle(const std::optional<BatterySample>& battery)
{
    if (!battery)
        return tr("No battery");
    if (unpluggedWithTime(battery)) {
        const std::string time = clockTime::shortTime(*battery->unpluggedAt);
        return battery->sawUnplug ? trf("On battery since %@", time) : trf("On battery \u00B7 watching since %@", time);
    }
    return battery->isCharging ? tr("Charging") : tr("Plugged in");
}

PartHeaderContent header(const BatterySample& battery, BatteryMode mode, const EnergyUse& energy, double now)
{
    PartHeaderContent content;
    // status() also fills content.tone, so the word and its colour come from the same branch.
    content.status = status(battery, content.tone);
    content.title = title(battery, mode, energy);
    content.detail = detail(battery, energy, now);
    return content;
}

PartHeaderContent noBattery(const std::optional<double>& systemWatts)
{
    // The fields are filled by position: status, tone, title, detail. Reordering PartHeaderContent
    // would put these texts in the wrong places.
    return {tr("Plugged in"), Tone::ok, tr("This Mac runs from the wall."),
            systemWatts ? trf("It has no battery. Right now it is drawing %@.", Format::watts(*systemWatts))
                        : tr("It has no battery, so there is nothing to drain.")};
}

ChargeCard chargeCard(const BatterySample& battery, const std::optional<double>& systemWatts)
{
    ChargeCard card;
    card.percent = wholeNumber::rounded(battery.percent);
    if (battery.onBattery && battery.minutesToEmpty)
        card.timeLine = trf("%@ left", Format::timeLeft(*battery.minutesToEmpty));
    else if (battery.minutesToFull)
        card.timeLine = trf("Full in %@", Format::timeLeft(*battery.minutesToFull));
    else
        card.timeLine = battery.onBattery ? tr("Working out the time left") : tr("On power");
    if (systemWatts)
        card.powerLine = trf("Drawing %@", Format::watts(*systemWatts));
    // The colour follows the charge alone, so a Mac charging at 8 percent has a red card while the
    // tone from status() is ok.
    card.colour = battery.percent <= 10   ? ChargeColour::red
                  : battery.percent <= 20 ? ChargeColour::orange
                                          : ChargeColour::green;
    return card;
}

// Fills one of two shapes: with a health percentage the word, tone, meter and holds text, without
// one just the sentence. The caller can tell them apart by whether percent is set.
Health health(const BatterySample& battery)
{
    Health made;
    if (battery.healthPercent) {
        const double h = *battery.healthPercent;
        made.percent = wholeNumber::rounded(h);
        // The limit is tested on the unrounded value, so 79.6 counts as worn whatever the rounded
        // number shows.
        made.word = h >= 80 ? tr("Normal") : tr("Worn");
        made.tone = h >= 80 ? Tone::ok : Tone::warn;
        if (battery.cycles) {
            made.cycles = trf("%lld cycles", static_cast<long long>(*battery.cycles));
            // The meter is full at 1000 cycles: 412 cycles give 0.412, and 1300 are held at 1.
            made.cycleMeter = std::clamp(*battery.cycles / 1000.0, 0.0, 1.0);
        }
        made.holds = trf("Holds %lld%% of its original charge.", *made.percent);
        return made;
    }
    made.sentence = battery.cycles
                        ? trf("%lld charge cycles so far. This Mac doesn't report how much charge the battery still "
                              "holds.",
                              static_cast<long long>(*battery.cycles))
                        : tr("This Mac doesn't report its battery's health.");
    return made;
}

std::string usageTitle(BatteryMode mode)
{
    return mode == BatteryMode::week ? tr("Where your energy went") : tr("Where your charge went");
}

std::string usageCaption(BatteryMode mode, const std::optional<BatterySample>& battery)
{
    if (mode == BatteryMode::week)
        return tr("The last 7 days");
    if (unpluggedWithTime(battery))
        return trf("Since %@", clockTime::shortTime(*battery->unpluggedAt));
    return tr("Since Quorvel started watching today");
}

std::string usageFootnote(const std::optional<double>& otherShare)
{
    return otherShare ? tr("Each app's part of all the energy this Mac drew. The display and the rest of the Mac make "
                           "up the difference.")
                      : tr("Each app's part of the energy your apps used.");
}

std::string shareText(double share)
{
    return Format::percent(share, share < 1);
}

double meterValue(double share, double firstShare)
{
    // With the largest share first, the first row fills its meter and the others scale to it: 12
    // against 48 gives 0.25. The lower bound also keeps a first share of 0 from dividing by zero.
    return share / (firstShare <= 0.001 ? 0.001 : firstShare);
}

double rangeStart(BatteryMode mode, const std::optional<BatterySample>& battery, double now, double startOfToday,
                  double startedAt)
{
    // Seven times 86400 seconds, a rolling week that doesn't begin at midnight.
    if (mode == BatteryMode::week)
        return now - 604800;
    if (unpluggedWithTime(battery))
        return *battery->unpluggedAt;
    // An app started at 09:00 gives 08:00. Started at 00:30, the hour before would reach into
    // yesterday, so the start of today wins.
    return std::max(startOfToday, startedAt - 3600);
}

EnergyUse shares(const std::vector<AppTotal>& apps, double appsJoules, const std::optional<double>& machineJoules)
{
    EnergyUse use;
    double total = 0;
    // A machine total that doesn't exceed the apps' sum can't serve as the whole, since the shares
    // would reach or pass 100 with nothing left over. With 300 J for the apps and 1200 J for the
    // machine, otherShare is 75.
    if (machineJoules && appsJoules < *machineJoules && *machineJoules > 1) {
        total = *machineJoules;
        use.otherShare = std::max(0.0, 100 - appsJoules / *machineJoules * 100);
    } else if (appsJoules > 0) {
        total = appsJoules;
    } else {
        // No energy at all: the empty list keeps title() from naming an app, and there is no
        // division by zero.
        return use;
    }
    // The order of the input is kept, which title() and the meters rely on. energyMJ is divided by
    // 1000 to match the joules of total: 120000 of 1200 J becomes 10 percent.
    for (const AppTotal& app : apps)
        if (app.energyMJ > 0)
            use.usage.push_back({app.app, app.energyMJ / 1000 / total * 100});
    return use;
}

// Picks the app first and judges the gain afterwards. If the hungriest candidate gives back too
// little, there is no tip, because a smaller drain would give back less still.
std::optional<QuitTip> quitTip(const std::optional<BatterySample>& battery, const std::optional<double>& systemWatts,
                               const std::vector<AppGroup>& apps)
{
    if (!battery || !battery->onBattery || !battery->minutesToEmpty)
        return std::nullopt;
    if (!systemWatts || *systemWatts <= 1)
        return std::nullopt;
    const double whole = *systemWatts;
    const AppGroup* chosen = nullptr;
    for (const AppGroup& group : apps) {
        // Apps with unsaved work stay candidates; the detail text then asks to save first.
        const bool safe = group.safe.kind == SafeToQuit::yes || group.safe.kind == SafeToQuit::saveFirst;
        if (group.kind != AppGroup::Kind::app || !group.mainPID || !safe)
            continue;
        // Missing watts count as 0 while comparing, and the strict comparison lets the earlier
        // group win a tie.
        if (!chosen || group.watts.value_or(0) > chosen->watts.value_or(0))
            chosen = &group;
    }
    // Keeps the divisor below at a tenth of the whole or more. It also turns away an app whose
    // reading is above the machine's, which would make the result negative.
    if (!chosen || !chosen->watts || *chosen->watts >= 0.9 * whole)
        return std::nullopt;
    const double w = *chosen->watts;
    // The remaining charge is minutesToEmpty times whole. Spread over whole - w it lasts longer by
    // minutesToEmpty * w / (whole - w): 240 minutes at 20 W with an app at 4 W give 240 * 4 / 16 =
    // 60 minutes back.
    const long long minutes = wholeNumber::rounded(*battery->minutesToEmpty * w / (whole - w));
    if (minutes < 10)
        return std::nullopt;
    QuitTip tip;
    tip.group = chosen;
    tip.minutes = minutes;
    tip.title = trf("Quit %@ to get about %lld minutes back.", chosen->name, minutes);
    tip.detail = chosen->safe.kind == SafeToQuit::saveFirst ? trf("Save your work in %@ first.", chosen->name)
                                                            : tr("It is safe to quit.");
    tip.button = trf("Quit %@", chosen->name);
    return tip;
}

namespace {

std::string lowered(std::string_view text)
{
    std::string result(text);
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF. It works byte by byte, so letters of several bytes aren't folded.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// The app a desktop session names by its app id ("org.gnome.Totem", "firefox-esr.desktop"): the row of the
// desktop entry of that id, else the row of that name, case ignored.
const AppGroup* appNamed(std::string_view appID, const std::vector<AppGroup>& apps)
{
    if (appID.ends_with(".desktop"))
        appID.remove_suffix(std::string_view(".desktop").size());
    // Also reached when the id was nothing but the suffix. An empty id would otherwise match a
    // group with an empty name.
    if (appID.empty())
        return nullptr;
    const std::string wanted = lowered(appID);
    // Two separate passes, so a matching id further down the list beats a matching name higher up.
    for (const AppGroup& group : apps)
        if (group.bundleID && lowered(*group.bundleID) == wanted)
            return &group;
    for (const AppGroup& group : apps)
        if (lowered(group.name) == wanted)
            return &group;
    return nullptr;
}

// The process id decides first. The name is tried just for holds with pid 0; another pid that no
// group contains gives null, and awakeRows() skips that hold.
const AppGroup* holderOf(const AssertionsReader::Hold& hold, const std::vector<AppGroup>& apps)
{
    for (const AppGroup& group : apps)
        if (std::any_of(group.processes.begin(), group.processes.end(),
                        [&](const ProcessSample& process) { return process.pid == hold.pid; }))
            return &group;
    return hold.pid == 0 ? appNamed(hold.app, apps) : nullptr;
}

} // namespace

std::vector<AwakeRow> awakeRows(const std::vector<AssertionsReader::Hold>& holds, const std::vector<AppGroup>& apps)
{
    std::vector<AwakeRow> rows;
    std::vector<std::string> seen;
    int systemHolds = 0;
    for (const AssertionsReader::Hold& hold : holds) {
        const AppGroup* holder = holderOf(hold, apps);
        if (!holder)
            continue;
        // Holds of system rows are counted, not listed, and end up in one shared row after the
        // apps. Those whose reason says the display is on don't count.
        if (holder->isSystemRow()) {
            if (hold.reason.find("display is on") == std::string::npos)
                ++systemHolds;
            continue;
        }
        // One row per holder name: the first hold met supplies the reason and the display flag.
        if (std::find(seen.begin(), seen.end(), holder->name) != seen.end())
            continue;
        seen.push_back(holder->name);
        // A reason containing com.apple reads as an identifier, not a sentence, so a general text
        // replaces it, as it does for an empty reason.
        const bool ownWords = !hold.reason.empty() && hold.reason.find("com.apple") == std::string::npos;
        rows.push_back({holder->name, ownWords ? hold.reason : tr("Asked macOS not to sleep"), holder,
                        hold.type.find("Display") != std::string::npos});
    }
    // This row has no group, so users of AwakeRow must check the pointer.
    if (systemHolds >= 1)
        rows.push_back({tr("macOS"), tr("Finishing background work of its own"), nullptr, false});
    return rows;
}

std::string awakeWord(const AwakeRow& row)
{
    return row.keepsDisplay ? tr("Screen stays on") : tr("Mac stays awake");
}

} // namespace quorvel::batteryScreen
