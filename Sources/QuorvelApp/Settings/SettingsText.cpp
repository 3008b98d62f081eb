/*
 * Turns raw values into the sentences the settings pages show. The functions keep no state: they
 * take the figures as arguments and return localized text, and absent values are optionals that
 * select a wording of their own. The helper functions read the same HelperClient state at three
 * lengths: a caption, a single word and the full HelperStatus.
 */
#include "QuorvelApp/Settings/SettingsText.hpp"

#include "QuorvelApp/Screens/Alerts/AlertsScreenContent.hpp"
#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <cmath>

namespace quorvel::SettingsText {

namespace {

// Splits at line feeds and drops empty pieces: "a\n\nb" gives "a" and "b". A line of spaces counts
// as non-empty.
std::vector<std::string> nonEmptyLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        // When no line feed is left, end is the text's size, so start becomes size + 1 and the
        // loop stops.
        start = end + 1;
    }
    return lines;
}

} // namespace

std::string seconds(double value)
{
    long long whole = 2;
    // Converting a double outside the range of long long is undefined, so the bounds sit just
    // inside 2^63, about 9.22e18. NaN, infinities and larger values keep the 2; otherwise the
    // fraction is cut, so 2.9 also gives 2.
    if (std::isfinite(value) && value > -9.2e18 && value < 9.2e18)
        whole = static_cast<long long>(std::trunc(value));
    return trf("%lld seconds", whole);
}

std::string rulesOn(const std::vector<AlertRule>& rules, bool hungFlagOn)
{
    long long on = 0;
    // Counts what the switches show, not just what is stored: a rule's availability, which can
    // depend on the hung flag, goes into the decision.
    for (const AlertRule& rule : rules)
        if (alertsScreen::switchShowsOn(rule, alertsScreen::isAvailable(rule.id, hungFlagOn)))
            ++on;
    return trf("%lld rules are on", on);
}

std::string historyCaption(bool hasStore, std::optional<double> oldestRecord, std::uint64_t sizeBytes,
                           const std::string& timeZone)
{
    // A store without a record reads the same as no store, whatever size it has on disk.
    if (!hasStore || !oldestRecord)
        return tr("Nothing recorded yet");
    const std::string day =
        DateText::formattedFromSkeleton(*oldestRecord, "EEEEdMMM", Format::locale().identifier, timeZone);
    return trf("%@ · since %@", Format::disk(sizeBytes), day);
}

std::string ownCost(double secondsSinceStart, double cpuOfOneCore, std::uint64_t footprint)
{
    // The CPU figure speaks of the last minute, so it is withheld until a minute has passed: 59.9
    // gives the settling text, 60 the percentage.
    if (secondsSinceStart < 60)
        return trf("Just opened, so still settling · %@ of its own memory", Format::memory(footprint));
    return trf("%@%% of one core over the last minute · %@ of its own memory",
               Format::oneDecimalIn(cpuOfOneCore, Format::locale()), Format::memory(footprint));
}

std::string helperCaption(const HelperClient::State& state)
{
    using Kind = HelperClient::State::Kind;
    switch (state.kind) {
    case Kind::running:
        return trf("Installed · version %@ · only reads", state.text);
    case Kind::needsApproval:
        return tr("Waiting for you to allow it in Login Items");
    default:
        return tr("Not installed. Quorvel works without it.");
    }
}

// Running is the one state shown as On; a helper that waits for approval or does not answer reads
// Off.
std::string helperWord(const HelperClient::State& state)
{
    return state.kind == HelperClient::State::Kind::running ? tr("On") : tr("Off");
}

// Each case sets what differs from the defaults of HelperStatus. There is no default case, so a
// new kind needs one of its own, or its status keeps the default title and button.
HelperStatus helperStatus(const HelperClient::State& state)
{
    using Kind = HelperClient::State::Kind;
    HelperStatus status;
    // Set ahead of the switch for the states where approval may still come; the running case
    // replaces it.
    status.closing = tr("You'll approve it in System Settings › General › Login Items & Extensions.");
    switch (state.kind) {
    case Kind::running:
        status.title = trf("Running · version %@", state.text);
        status.caption = tr("macOS's own processes now show exact numbers.");
        status.button = tr("Remove Helper");
        status.primary = false;
        status.repairRowHasRemove = false;
        status.closing = tr("It runs only while Quorvel asks it something, and stops by itself a minute later. "
                            "Fan control uses it too, and the helper always gives the fans back to macOS.");
        break;
    case Kind::broken:
        status.title = tr("Not answering");
        // The meaning of state.text depends on the kind: here it is shown as the caption, for a
        // running helper it is the version.
        status.caption = state.text;
        status.button = tr("Repair Helper");
        break;
    case Kind::notInstalled:
        status.title = tr("Not installed");
        status.caption = tr("Every screen works without it.");
        status.button = tr("Install Helper");
        status.showsRepairRow = false;
        break;
    case Kind::needsApproval:
        status.title = tr("Waiting for your OK");
        status.caption = tr("Turn Quorvel on in Login Items & Extensions, then come back.");
        status.button = tr("Open Login Items");
        break;
    case Kind::outdated:
        status.title = tr("Needs an update");
        status.caption = tr("It was installed by an older Quorvel.");
        status.button = tr("Repair Helper");
        break;
    }
    return status;
}

std::string tildePath(const std::string& path, const std::string& home)
{
    std::string folder = home;
    // Trailing slashes are dropped so that "/home/me/" matches like "/home/me"; one character is
    // kept, so "/" stays "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // An empty or root home is left out because it would match every absolute path.
    if (folder.empty() || folder == "/" || path.compare(0, folder.size(), folder) != 0)
        return path;
    if (path.size() == folder.size())
        return "~";
    // The match must end at a folder border: with home "/home/me", "/home/me/x" becomes "~/x" but
    // "/home/meg/x" is returned whole.
    if (path[folder.size()] != '/')
        return path;
    return "~" + path.substr(folder.size());
}

std::string shortcutsCaption(const std::optional<std::string>& command)
{
    // A desktop has no Shortcuts app here: the same actions are a command for scripts and keyboard shortcuts.
    if (!command)
        return tr("This build has no Shortcuts actions. They come with the signed release.");
    return trf("Run %@ with get-mac-status, get-battery-report or quit-busiest-app, from a script or a keyboard "
               "shortcut.",
               *command);
}

TerminalLines terminalLines(const std::optional<std::string>& statusText,
                            const std::optional<std::string>& whyText)
{
    TerminalLines lines;
    // A missing text means it is still being read, so one alone is not shown. An empty text counts
    // as read and gives no lines.
    if (!statusText || !whyText) {
        lines.reading = true;
        return lines;
    }
    const std::vector<std::string> status = nonEmptyLines(*statusText);
    if (!status.empty()) {
        const std::size_t stop = status[0].find('.');
        // The period stays with the first part and the space after it with the second: "All good.
        // Disk is fine." gives "All good." and " Disk is fine.". Without a period no headline is
        // set.
        if (stop != std::string::npos)
            lines.headline = std::make_pair(status[0].substr(0, stop + 1), status[0].substr(stop + 1));
    }
    for (std::size_t i = 1; i < status.size() && i < 3; ++i)
        lines.status.push_back(status[i]);
    const std::vector<std::string> why = nonEmptyLines(*whyText);
    for (std::size_t i = 0; i < why.size() && i < 3; ++i)
        lines.why.push_back(why[i]);
    return lines;
}

} // namespace quorvel::SettingsText
