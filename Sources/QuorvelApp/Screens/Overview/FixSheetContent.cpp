/*
 * Turns a fix session into plain strings, rows and flags. FixSheetContent::make is the entry
 * point, and the helpers for title, detail and rows each read the same session for their part. An
 * empty watch result means the watch is still running, and much of the wording turns on that test.
 * Nothing is kept between calls, so a changed session shows only after make runs again. The two
 * ring functions stand apart: progress gives the fill for the newest update, and shownProgress
 * keeps it from falling.
 */
#include "QuorvelApp/Screens/Overview/FixSheetContent.hpp"

#include "QuorvelApp/Design/WholeNumber.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// A missing reading stays missing instead of being formatted as zero, so a row can tell "not
// measured" from a real 0.
std::optional<std::string> text(const std::optional<double>& value, std::string (*format)(double))
{
    return value ? std::optional<std::string>(format(*value)) : std::nullopt;
}

std::string subjectPercent(double value)
{
    return Format::percent(value, true);
}

std::string macPercent(double value)
{
    return Format::percent(value, false);
}

std::string degrees(double celsius)
{
    return std::to_string(wholeNumber::rounded(celsius)) + "°";
}

std::string minutesLeft(double minutes)
{
    return Format::timeLeft(wholeNumber::truncated(minutes));
}

// The order of the tests matters: a session waiting for the person must be caught before the
// outcome, or a drop in load could be titled "Fixed" while the app is still open. After that the
// whole Mac's load picks the wording: 49.9 gives "calm again", while 50 only claims that the app
// is quiet.
std::string titleFor(const FixSession& session)
{
    const std::optional<FixResult>& result = session.watch.result();
    if (!result)
        return tr("Watching your Mac…");
    // Asked to close, still open: most likely asking the person something, which no figure can call fixed.
    if (session.waitingForPerson())
        return trf("%@ is waiting for you.", session.what);
    if (result->outcome == FixResult::Outcome::unchanged)
        return tr("That didn't change much.");
    if (result->after.macCPU < 50)
        return tr("Fixed. Your Mac is calm again.");
    return trf("Fixed. %@ is quiet now.", session.appName);
}

// Unlike titleFor, this tests for waiting before it looks for a result. During a watch the title
// can therefore still say "Watching your Mac…" while the detail already explains that the app has
// not closed.
std::string detailFor(const FixSession& session)
{
    const std::optional<FixResult>& result = session.watch.result();
    if (session.waitingForPerson())
        return trf("Quorvel asked %@ to close, and it's still open. It may be asking you to save something.",
                   session.what);
    if (!result)
        return trf("Quorvel quit %@. It's now watching for %lld seconds to see what changed.", session.what,
                   wholeNumber::rounded(session.watch.observe()));
    std::string sentence =
        trf("Quorvel quit %@, then watched your Mac for %lld seconds.", session.what, result->watchedSeconds);
    if (result->outcome == FixResult::Outcome::unchanged)
        sentence += " " + tr("Something else is keeping it busy. The Overview will say what.");
    return sentence;
}

std::vector<FixSheetRow> rowsFor(const FixSession& session)
{
    const FixWatch& watch = session.watch;
    const FixMetrics& before = watch.before();
    const bool finished = watch.result().has_value();
    // A finished watch shows the result's own figures, so the rows agree with the title. Until
    // then the newest live reading is used, which may not exist yet.
    const std::optional<FixMetrics> now = finished ? std::optional<FixMetrics>(watch.result()->after) : watch.current();
    std::vector<FixSheetRow> made;
    made.push_back({session.appName, subjectPercent(before.subjectCPU),
                    now ? std::optional<std::string>(subjectPercent(now->subjectCPU)) : std::nullopt});
    made.push_back({tr("Whole Mac"), macPercent(before.macCPU),
                    now ? std::optional<std::string>(macPercent(now->macCPU)) : std::nullopt});
    // Optional rows depend on the reading taken before the fix: without one there is nothing to
    // compare, so the row is left out even if a later reading exists.
    if (before.fanRPM)
        made.push_back({tr("Fans"), FixSheetContent::rpm(*before.fanRPM),
                        now ? text(now->fanRPM, &FixSheetContent::rpm) : std::nullopt});
    if (before.temperature)
        made.push_back({tr("Temperature"), degrees(*before.temperature),
                        now ? text(now->temperature, &degrees) : std::nullopt});
    // The battery estimate needs the whole watch: no live figure is shown while watching.
    if (before.batteryMinutes)
        made.push_back({tr("Battery left"), minutesLeft(*before.batteryMinutes),
                        finished ? text(watch.result()->after.batteryMinutes, &minutesLeft) : std::nullopt});
    return made;
}

} // namespace

std::string FixSheetRow::accessibilityLabel() const
{
    if (!now)
        return trf("%@: was %@", label, before);
    return trf("%@: was %@, now %@", label, before, *now);
}

FixSheetContent FixSheetContent::make(const FixSession& session)
{
    FixSheetContent content;
    const std::optional<FixResult>& result = session.watch.result();
    content.finished = result.has_value();
    // Waiting for the person overrides an improved outcome here too, which keeps the symbol in
    // step with the title.
    content.symbol = !result                                           ? Symbol::ring
                     : session.waitingForPerson()                      ? Symbol::unchanged
                     : result->outcome == FixResult::Outcome::improved ? Symbol::improved
                                                                       : Symbol::unchanged;
    content.title = titleFor(session);
    content.detail = detailFor(session);
    content.rows = rowsFor(session);
    // An empty note counts as no note, so whoever reads the content need only test whether the
    // optional is set.
    if (session.note && !session.note->empty())
        content.note = session.note;
    content.offersUndo = session.reopenPath.has_value();
    content.undoHelp = trf("Opens %@ again.", session.appName);
    content.finishTitle = content.finished ? tr("Done") : tr("Stop Watching");
    return content;
}

std::string FixSheetContent::rpm(double speed)
{
    // Written as a negated comparison so that a speed that is not a number also reads "Off"; a
    // plain "speed < 100" would let it through to the formatter.
    if (!(speed >= 100))
        return tr("Off");
    return trf("%@ rpm", Format::rpm(speed));
}

double FixSheetContent::progress(const FixSession& session)
{
    // The finite test has to come before the clamp, because std::clamp passes a value that is not
    // a number straight through. Such a value, or an infinite one, shows an empty ring.
    const double p = session.watch.progress(session.nowUptime);
    return std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0.0;
}

// With 0.6 already shown and a longer span bringing progress down to 0.4, this returns 0.6 until
// progress passes it. With nothing shown yet, progress is taken as it is.
double FixSheetContent::shownProgress(std::optional<double> shown, double progress)
{
    return shown ? std::max(*shown, progress) : progress;
}

} // namespace quorvel
