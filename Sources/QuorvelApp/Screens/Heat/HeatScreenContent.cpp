/*
 * Turns the heat sample, fan mode and fan activity into the screen's words, colours and fractions.
 * The functions keep no state, so the same inputs give the same text and they can be called in any
 * order. header() joins the status word, title, temperature sentence and fan sentence, while the
 * rest serve the rows, tiles, captions and notes. The 70° and 95° limits recur in the status,
 * title and sensor colour, so they have to change together for the screen to agree with itself.
 */
#include "QuorvelApp/Screens/Heat/HeatScreenContent.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Grouping/Phrases.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::heatScreen {

namespace {

using Mode = FanControl::Mode;
using Activity = FanControl::Activity;
using Reason = FanPolicy::Reason;

// Whole degrees, halves away from zero; a reading that is not a number reads 0.
long long whole(double value)
{
    // Clamping to a million either way keeps the value well inside what llround can return; beyond
    // that range its result is unspecified.
    return std::isfinite(value) ? std::llround(std::clamp(value, -1e6, 1e6)) : 0;
}

bool hotLevel(ThermalLevel thermal)
{
    return thermal == ThermalLevel::serious || thermal == ThermalLevel::critical;
}

std::string sensorPart(int count)
{
    // The count is signed here, so a negative one is treated as no sensors.
    if (count <= 0)
        return tr("No temperature sensors");
    if (count == 1)
        return tr("1 sensor");
    return trf("%lld sensors", count);
}

std::string fanPart(std::size_t count)
{
    if (count == 0)
        return tr("no fans");
    if (count == 1)
        return tr("1 fan");
    return trf("%lld fans", count);
}

// Checks run from worst to mildest and the first match wins. Either source can raise the word: 96°
// at a nominal level is Hot, and 60° at the fair level is Warm. Without a reading the thermal
// level decides alone.
std::pair<std::string, Tone> status(const HeatSample& heat)
{
    const std::optional<double>& celsius = heat.cpuCelsius;
    if (heat.thermal == ThermalLevel::critical)
        return {tr("Too hot"), Tone::bad};
    if (heat.thermal == ThermalLevel::serious || (celsius && *celsius >= 95))
        return {tr("Hot"), Tone::warn};
    if ((celsius && *celsius >= 70) || heat.thermal == ThermalLevel::fair)
        return {tr("Warm"), Tone::ok};
    return {tr("Cool"), Tone::ok};
}

// Uses the same limits as status(), so the title and the status word agree.
std::string title(const HeatSample& heat, bool hasData)
{
    const std::optional<double>& celsius = heat.cpuCelsius;
    // With no reading and a quiet warning level there is no temperature to describe, so the title
    // depends on whether data has arrived. At any other level the checks below still work without
    // a reading.
    if (!celsius && heat.thermal == ThermalLevel::nominal)
        return hasData ? tr("Your Mac isn't running hot.") : tr("Reading the temperature.");
    if (heat.thermal == ThermalLevel::critical)
        return tr("Your Mac is too hot and is slowing itself down.");
    if (heat.thermal == ThermalLevel::serious || (celsius && *celsius >= 95))
        return tr("Your Mac is hot.");
    if ((celsius && *celsius >= 70) || heat.thermal == ThermalLevel::fair)
        return tr("Your Mac is warm, not hot.");
    return tr("Your Mac is cool.");
}

std::string temperatureSentence(const HeatSample& heat)
{
    if (!heat.cpuCelsius) {
        // The heat warning is "quiet" only at its nominal level; at any other level saying so would
        // contradict the status word above.
        if (heat.thermal == ThermalLevel::nominal)
            return tr("This Mac doesn't share its temperature sensors, so this comes from macOS's own heat "
                      "warning, which is quiet.");
        return tr("This Mac doesn't share its temperature sensors, so this comes from macOS's own heat "
                  "warning.");
    }
    const long long degrees = whole(*heat.cpuCelsius);
    // The limit is tested on the unrounded reading or the warning level. A chip at 80° therefore
    // gets the first sentence when the level is serious, and the second, which calls it safe, when
    // the level is nominal.
    if (hotLevel(heat.thermal) || *heat.cpuCelsius >= 95)
        return trf("The chip is at %lld\u00B0. Macs slow themselves down near 100\u00B0 to stay safe.", degrees);
    return trf("%lld\u00B0 is safe. Macs slow themselves down near 100\u00B0.", degrees);
}

// An Xcode build is mentioned only while the curve is being followed. Once the fans are handed
// back, the reason for that takes over.
std::string curveSentence(const Activity& activity)
{
    if (activity.kind == Activity::Kind::following && activity.reason == Reason::xcodeBuild)
        return tr("Xcode is building, so the fans are running faster.");
    if (activity.kind == Activity::Kind::handedBack) {
        switch (activity.reason) {
        case Reason::onBattery:
            return tr("You're on battery, so macOS has the fans.");
        case Reason::hot:
            // The 80° in this sentence comes from resumeCelsius, which in this code only fills in
            // the text.
            return trf("The chip is hot, so macOS has the fans until it cools to %lld\u00B0.", resumeCelsius);
        case Reason::noTemperature:
            return tr("There's no temperature reading, so macOS has the fans.");
        // These reasons don't explain a hand-back, so they fall through to the general sentence.
        // Naming them instead of using a default lets the compiler warn when a new reason is added
        // without a text.
        case Reason::curve:
        case Reason::xcodeBuild:
            break;
        }
    }
    return tr("The fans are following your curve.");
}

// Explains the fans while macOS runs them, or returns nothing when there is nothing notable, in
// which case header() leaves the detail as it is.
std::optional<std::string> automaticSentence(const HeatSample& heat, const std::vector<AppGroup>& apps)
{
    const std::optional<FanSample> fastest = heat.fastestFan();
    if (!fastest)
        return std::nullopt;
    // A fan counts as working hard from 40% of its range: between 1200 and 6500 rpm that is 1200 +
    // 0.4 × 5300 = 3320 rpm.
    if (fastest->minRPM < fastest->maxRPM && fanPosition(*fastest) >= 0.4) {
        // Takes the first app that isn't part of macOS and has a CPU share of at least 5. It
        // doesn't search for the largest share, so the order of the list decides which app is
        // named.
        auto busy = std::find_if(apps.begin(), apps.end(), [](const AppGroup& group) {
            return group.kind != AppGroup::Kind::macOS && group.cpuShare >= 5;
        });
        if (busy != apps.end())
            return trf("%@ is doing the most work right now, so the fans are working harder.",
                       Phrases::shortName(busy->name));
    }
    if (fastest->rpm < 100)
        return tr("The fans are off.");
    return std::nullopt;
}

} // namespace

// All three conditions must hold. Callers also rely on the first one: a true result means
// heat.fans has a front element.
bool canOfferFanControl(const HeatSample& heat, FanOffer offer)
{
    return !heat.fans.empty() && offer.flagOn && offer.helperRunning;
}

std::string subtitle(const HeatSample& heat, bool hasData)
{
    if (!hasData)
        return tr("Reading the sensors\u2026");
    return sensorPart(heat.sensorCount) + " \u00B7 " + fanPart(heat.fans.size());
}

PartHeaderContent header(const HeatSample& heat, bool hasData, const Mode& mode, const Activity& activity,
                         const std::vector<AppGroup>& apps)
{
    PartHeaderContent content;
    std::tie(content.status, content.tone) = status(heat);
    content.title = title(heat, hasData);
    content.detail = temperatureSentence(heat);
    // The fan sentence is optional, so the joining space is added only together with it.
    if (std::optional<std::string> fans = fanSentence(heat, mode, activity, apps))
        content.detail += " " + *fans;
    return content;
}

std::optional<std::string> fanSentence(const HeatSample& heat, const Mode& mode, const Activity& activity,
                                       const std::vector<AppGroup>& apps)
{
    switch (mode.kind) {
    case Mode::Kind::curve:
        return curveSentence(activity);
    case Mode::Kind::custom:
        return tr("Quorvel is holding the fans at the speed you chose.");
    case Mode::Kind::automatic:
        break;
    }
    return automaticSentence(heat, apps);
}

// The short counterpart of fanSentence(). The missing-fans case comes before the mode, so a
// machine without fans never claims that someone is in charge of them. The hand-back reasons match
// those in curveSentence(); a new reason needs a text in both.
std::string modeCaption(const Mode& mode, const Activity& activity, bool hasFans)
{
    if (!hasFans)
        return tr("None to report");
    switch (mode.kind) {
    case Mode::Kind::custom:
        return tr("Held by Quorvel");
    case Mode::Kind::automatic:
        return tr("macOS is in charge");
    case Mode::Kind::curve:
        break;
    }
    if (activity.kind == Activity::Kind::following && activity.reason == Reason::xcodeBuild)
        return tr("Xcode is building, so they're up");
    if (activity.kind == Activity::Kind::handedBack) {
        switch (activity.reason) {
        case Reason::onBattery:
            return tr("On battery, so macOS has them");
        case Reason::hot:
            return tr("Hot, so macOS has them for now");
        case Reason::noTemperature:
            return tr("No temperature reading, so macOS has them");
        case Reason::curve:
        case Reason::xcodeBuild:
            break;
        }
    }
    return tr("Following your curve");
}

// A curve and a fixed share both count as Custom, since in either case macOS isn't the chosen
// mode.
bool customSelected(const Mode& mode)
{
    return mode.kind != Mode::Kind::automatic;
}

bool curveEditable(const Mode& mode, bool canOffer)
{
    return mode.kind == Mode::Kind::curve && canOffer;
}

std::string fanNote(const HeatSample& heat, bool canOffer, bool flagOn)
{
    if (heat.fans.empty())
        return tr("macOS keeps this Mac cool on its own.");
    if (canOffer)
        return trf("Fan control uses the Full System Metrics helper. The fans go back to macOS when Quorvel quits "
                   "or your Mac sleeps, and while the chip is above %lld\u00B0.",
                   handBackCelsius);
    // Fans exist but can't be offered by this point. With the flag on, the missing piece is the
    // running helper, so the text points to its settings.
    if (flagOn)
        return tr("Setting your own fan speed uses the Full System Metrics helper. You can install it in "
                  "Settings \u203A Helper.");
    return tr("Setting your own fan speed isn't switched on in this version yet. macOS always keeps the fans "
              "safe on its own.");
}

std::string noFanText(const std::string& modelName)
{
    // A case-sensitive search anywhere in the name: "MacBook Air" matches, while an empty or
    // unknown name gets the neutral sentence below.
    if (modelName.find("Air") != std::string::npos)
        return tr("This Mac has no fan. It cools itself without one.");
    return tr("This Mac doesn't report its fans.");
}

// Compares the unrounded value, as the status does. A sensor at 69.6° reads 70° but stays grey.
SensorColour sensorColour(double celsius)
{
    if (celsius >= 95)
        return SensorColour::red;
    if (celsius >= 70)
        return SensorColour::orange;
    return SensorColour::grey;
}

std::string reading(double celsius)
{
    return trf("%lld", whole(celsius)) + "\u00B0";
}

std::string fanName(const FanSample& fan, std::size_t index)
{
    // Where a fan sits is known only from its driver's label: two fans are not a left and a right one.
    if (fan.label)
        return *fan.label;
    // The index counts from zero and the shown number from one.
    return trf("Fan %lld", index + 1);
}

std::string fanSpeed(double rpm)
{
    return showsUnit(rpm) ? Format::rpm(rpm) : tr("Off");
}

// The single limit for a fan counting as running. fanSpeed() and the tile's unit both use it, so
// "Off" is never followed by "rpm".
bool showsUnit(double rpm)
{
    return rpm >= 100;
}

double fanPosition(const FanSample& fan)
{
    // Written as a negated comparison so that a NaN limit is caught too, along with an empty or
    // reversed range that would otherwise divide by zero or flip the scale.
    if (!(fan.minRPM < fan.maxRPM))
        return 0;
    // For example, 3900 rpm between 1200 and 6500 gives 2700 / 5300, about 0.51. A fan below its
    // minimum, such as a stopped one, is clamped to 0.
    const double position = (fan.rpm - fan.minRPM) / (fan.maxRPM - fan.minRPM);
    return std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0;
}

std::optional<std::string> fanRange(const FanSample& fan)
{
    // The negated form also treats a NaN maximum as missing.
    if (!(fan.maxRPM > 0))
        return std::nullopt;
    return trf("%@ to %@ rpm", Format::rpm(fan.minRPM), Format::rpm(fan.maxRPM));
}

std::string targetSpeed(double minRPM, double maxRPM, double share)
{
    // A share that isn't finite counts as 0 and gives the minimum speed. A share of 0.5 between
    // 1200 and 6500 works out at 3850 before formatting.
    const double clamped = std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0;
    return Format::rpm(minRPM + (maxRPM - minRPM) * clamped) + " rpm";
}

} // namespace quorvel::heatScreen
