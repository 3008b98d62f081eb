/*
 * Turns a process record, its separately read details and the snapshot around it into the strings
 * the technical card shows. make() is the way in and fills the result field by field, mostly
 * through the small functions above it, which keep no state between calls. The details may be
 * null, in which case the fields that depend on them show a dash, fall back to the record or are
 * marked as not yet known. A missing figure becomes a dash, so it can't be mistaken for a real
 * zero.
 */
#include "QuorvelApp/Screens/ProcessPanel/TechnicalCardPresenter.hpp"

#include "QuorvelApp/Screens/Apps/AppsTableCells.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Guide/GuideOwner.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace quorvel {

namespace {

const std::string dash = "\u2013";
const std::string separator = " \u00b7 ";

std::string formatted(icu::DateFormat* format, double unixSeconds)
{
    // ICU can fail to create a formatter and return null, so that case ends here as a dash,
    // together with times that are not finite.
    if (format == nullptr || !std::isfinite(unixSeconds))
        return dash;
    icu::UnicodeString text;
    // ICU counts in milliseconds since 1970, so 1.5 seconds is passed as 1500.
    format->format(unixSeconds * 1000.0, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

std::string optionalText(const std::optional<int>& value)
{
    return value ? std::to_string(*value) : dash;
}

} // namespace

TimeTexts TimeTexts::local()
{
    const icu::Locale locale(Format::locale().identifier.c_str());
    std::shared_ptr<icu::DateFormat> time(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    std::shared_ptr<icu::DateFormat> dateAndTime(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
    // Each lambda shares ownership of its formatter, which therefore lives on after this function
    // returns and is reused by every call.
    return {[time](double seconds) { return formatted(time.get(), seconds); },
            [dateAndTime](double seconds) { return formatted(dateAndTime.get(), seconds); }};
}

std::string TechnicalCardPresenter::subtitle(const TechnicalCardInput& input)
{
    std::vector<std::string> parts;
    // The name is already the card's title, so when the guide has the same one the owner is shown
    // in its place.
    if (const GuideEntry* entry = input.snapshot.guide.entryOf(input.process.id()))
        parts.push_back(entry->displayName == input.process.name ? guideOwner(*entry) : entry->displayName);
    // The running time is held at 0 or more: a start of 105 against a now of 100 would otherwise
    // give -5 seconds.
    if (input.details != nullptr && input.details->started)
        parts.push_back(trf("running %@", Format::duration(std::max(0.0, input.now - *input.details->started))));
    if (input.paused)
        parts.push_back(tr("paused"));
    // The separator goes in only once something stands before it. With no parts the result is
    // empty, and the card then leaves the line out.
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : separator) + part;
    return joined;
}

// Drops the fraction and shows hours only from 3600 seconds on: 75.9 gives 1:15, 3599 gives 59:59
// and 3661 gives 1:01:01.
std::string TechnicalCardPresenter::clock(double seconds)
{
    // Beyond this many hours the figure is not a real CPU time.
    constexpr double largest = 1e12;
    // Must come before the cast, because converting NaN or a number too large for long long is
    // undefined. The limit also keeps the text well within the buffer.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > largest)
        return dash;
    const auto whole = static_cast<long long>(seconds);
    char text[48];
    if (whole < 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

std::string TechnicalCardPresenter::startedText(double started, double now, const Calendar& calendar,
                                                const TimeTexts& times)
{
    // The bounds come from the calendar and not from steps of 86400 seconds, since a day can last
    // 23 or 25 hours when clocks change.
    const std::optional<double> today = calendar.startOfDay(now);
    const std::optional<double> tomorrow = today ? calendar.addingDays(*today, 1) : std::nullopt;
    const std::optional<double> yesterday = today ? calendar.addingDays(*today, -1) : std::nullopt;
    // The start of a day counts and its end doesn't, so a process started exactly at midnight is
    // Today and not Yesterday.
    if (today && tomorrow && started >= *today && started < *tomorrow)
        return trf("Today %@", times.time(started));
    if (today && yesterday && started >= *yesterday && started < *today)
        return trf("Yesterday %@", times.time(started));
    // Reached by older starts, by starts later than today and whenever the calendar gives no
    // bounds.
    return times.dateAndTime(started);
}

namespace {

// A package, or an app whose sandbox vouches for it: what the plain card calls signed.
bool isPackaged(const TrustInfo& trust)
{
    // Every kind is listed and there is no default, so a compiler that checks enum switches can
    // point here when one is added.
    switch (trust.kind) {
    case TrustInfo::Kind::apple:
    case TrustInfo::Kind::appStore:
    case TrustInfo::Kind::notarized:
    case TrustInfo::Kind::developerID:
        return true;
    case TrustInfo::Kind::adHoc:
    case TrustInfo::Kind::unsigned_:
    case TrustInfo::Kind::unknown:
        break;
    }
    return false;
}

} // namespace

std::string TechnicalCardPresenter::package(const TrustInfo& trust)
{
    if (isPackaged(trust))
        return trust.identifier.value_or(dash);
    // Unknown is not packaged either, so it needs its own test before the last line: a failed read
    // must not be reported as having no package.
    if (trust.kind == TrustInfo::Kind::unknown)
        return tr("Couldn't be read");
    return tr("None");
}

std::string TechnicalCardPresenter::origin(const TrustInfo& trust)
{
    if (isPackaged(trust))
        return trust.signer.value_or(dash);
    // A dash is enough here, because the package row already says that reading failed.
    if (trust.kind == TrustInfo::Kind::unknown)
        return dash;
    return tr("Not from a package");
}

TechnicalCardText::Word TechnicalCardPresenter::checksums(const TrustInfo& trust, const std::optional<bool>& matches)
{
    if (trust.kind == TrustInfo::Kind::unknown)
        return {dash, Tone::mute, {}};
    if (!isPackaged(trust))
        return {tr("No package to check against"), Tone::mute, {}};
    // An empty result means no check was made, which is not a mismatch. This test must also come
    // before *matches, which may not be read when empty.
    if (!matches)
        return {tr("Not checked"), Tone::mute, {}};
    if (*matches)
        return {tr("Match the package"), Tone::ok, {}};
    // The only outcome with help text, which the card shows as a tooltip.
    return {tr("Don't match the package"), Tone::warn,
            tr("Usually this means the package was updated while the program ran. Restart it to run the new "
               "version. If no update ran, the file was changed after it was installed.")};
}

std::string TechnicalCardPresenter::sandbox(const ProcessDetails& details)
{
    switch (details.sandbox) {
    case ProcessDetails::Sandbox::flatpak:
        return "Flatpak";
    case ProcessDetails::Sandbox::snap:
        return "Snap";
    case ProcessDetails::Sandbox::none:
        break;
    }
    return tr("None");
}

TechnicalCardText::Value TechnicalCardPresenter::memory(const ProcessSample& process)
{
    // Without a current figure the peak is dropped too, so a suffix never follows a dash.
    if (!process.memory())
        return {dash, {}};
    TechnicalCardText::Value value{AppsTable::memoryText(process), {}};
    if (process.peakFootprint)
        value.suffix = trf(" \u00b7 peak %@", Format::memory(*process.peakFootprint));
    return value;
}

TechnicalCardText::Value TechnicalCardPresenter::parent(const ProcessSample& process, const Snapshot& snapshot,
                                                        bool* named)
{
    *named = false;
    // Searches every row, since the parent may belong to a different app than the process. The
    // first record with the matching pid wins, and *named tells the card that the main text is a
    // name and not a number.
    for (const AppGroup& row : snapshot.apps)
        for (const ProcessSample& candidate : row.processes)
            if (candidate.pid == process.ppid) {
                *named = true;
                return {candidate.name, " " + std::to_string(candidate.pid)};
            }
    // Tested after the search, so a process listed with pid 0 would still be shown by name.
    if (process.ppid == 0)
        return {dash, {}};
    return {std::to_string(process.ppid), {}};
}

std::string TechnicalCardPresenter::commandLine(const ProcessSample& process, const ProcessDetails* details)
{
    // Only the masked form is ever shown: command lines carry passwords and tokens.
    if (details != nullptr && details->shownCommandLine)
        return *details->shownCommandLine;
    // Used until the details arrive, or when they hold no command line; it is the program's path
    // without arguments.
    if (process.path)
        return *process.path;
    return tr("Not available for this process.");
}

TechnicalCardText TechnicalCardPresenter::make(const TechnicalCardInput& input)
{
    const ProcessSample& process = input.process;
    const ProcessDetails* details = input.details;

    TechnicalCardText text;
    text.name = process.name;
    text.subtitle = subtitle(input);
    if (input.group.kind == AppGroup::Kind::app)
        text.iconPath = input.group.bundlePath;

    text.pid = std::to_string(process.pid);
    text.parent = parent(process, input.snapshot, &text.parentNamed);
    text.user = input.userName;
    text.started = details != nullptr && details->started
                       ? startedText(*details->started, input.now, input.calendar, input.times)
                       : dash;
    text.cpuTime = process.cpuSeconds ? clock(*process.cpuSeconds) : dash;
    text.cpu = process.cpuOfOneCore && std::isfinite(*process.cpuOfOneCore)
                   ? trf("%@ of one core", Format::oneDecimalIn(*process.cpuOfOneCore, Format::locale()))
                   : dash;
    text.threads = optionalText(process.threads);
    text.memory = memory(process);
    text.energy = process.watts ? Format::watts(*process.watts) : dash;
    if (process.source == ProcessSample::Source::ps)
        text.estimateNote = tr("This process belongs to macOS or another user, so these are estimates. Exact "
                               "numbers need the Full System Metrics helper.");

    // Separates details not read yet from details that found nothing. While it is false the four
    // fields below keep their defaults, and the card doesn't show them.
    text.originKnown = details != nullptr;
    if (details != nullptr) {
        text.package = package(details->trust);
        text.origin = origin(details->trust);
        text.checksums = checksums(details->trust, details->signatureValid);
        text.sandbox = sandbox(*details);
    }

    text.commandLine = commandLine(process, details);
    text.openFiles = details != nullptr ? optionalText(details->openFiles) : dash;
    text.connections = details != nullptr ? optionalText(details->networkConnections) : dash;

    // Any source other than libproc disables the whole bar, Sample included.
    text.actionsEnabled = process.source == ProcessSample::Source::libproc;
    // The title names what the next click does, not the present state: a paused process shows
    // Resume.
    text.suspendTitle = input.paused ? tr("Resume") : tr("Suspend");
    return text;
}

} // namespace quorvel
