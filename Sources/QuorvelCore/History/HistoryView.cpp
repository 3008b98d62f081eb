/*
 * Assembles the finished model of the history screen from store queries. The window is settled
 * first, because the queries, the chart bucket and the pin positions all depend on it. The series
 * are then read and brought to the metric's scale, and after that the pins are placed, since a pin
 * takes its height from the scaled points. The two sentences are written from the same picked
 * incidents as the pins, so text and markers agree.
 */
#include "QuorvelCore/History/HistoryView.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

namespace quorvel {

namespace {

constexpr std::size_t maxPins = 4;
constexpr std::size_t keptTopApps = 4;
// In CPU seconds over the whole window; an app below this is not listed, but it can still be the
// featured one.
constexpr double topAppMinimumCPU = 60;
// About as many chart points as a full range has (4 days of hours).
constexpr double pointsWanted = 96;

// The width of one chart point: the range's own, or whole minutes as fine as needed while the recorded history
// is shallower than the range, so that a first hour draws its recorded minutes instead of one partial bucket.
// Windows read from the hour rows keep the range's bucket, a whole number of hours.
double chartBucket(const HistoryView::RangeInfo& span, double from, double now)
{
    // Compares against the window's start, so a range reaching past the minute rows gets its fixed
    // width even if only by a second.
    if (from < now - HistoryStore::minuteWindow)
        return span.bucket;
    // One hour of history gives 3600 / 96 / 60 = 0.6, which floors to 0 and is raised to 1 minute;
    // ten hours give 6.25, so 6-minute points.
    const double minutes = std::max(1.0, std::floor((now - from) / pointsWanted / 60));
    // Never coarser than the range's own width: a full day gives 15 minutes, which is exactly its
    // 900 seconds.
    return std::min(span.bucket, minutes * 60);
}

// The point nearest to `date`, the earlier one winning a tie; absent without points.
std::optional<SeriesPoint> nearest(const std::vector<SeriesPoint>& points, double date)
{
    std::optional<SeriesPoint> best;
    for (const SeriesPoint& point : points)
        if (!best || std::fabs(point.date - date) < std::fabs(best->date - date))
            best = point;
    return best;
}

// Changes only an ASCII first letter. A word that starts with an accented or non-Latin letter
// begins with a UTF-8 byte outside a to z and comes back unchanged.
std::string capitalisedFirst(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// Words the verdict on n pinned incidents of which k were more than normal. Needs n of at least 1
// and k no larger than n; sentences() returns earlier when nothing is pinned.
std::string stateSentence(std::size_t n, std::size_t k)
{
    if (k == 0) {
        if (n == 1)
            return tr("It was normal.");
        if (n == 2)
            return tr("Both were normal.");
        return trf("All %@ were normal.", HistoryView::word(int(n)));
    }
    // Tested before k == 1, so that a single incident reads "It was" and not "One was".
    if (k == n)
        return n == 1 ? tr("It was worth a look.") : tr("Each was worth a look.");
    if (k == 1)
        return tr("One was worth a look.");
    return trf("%@ were worth a look.", capitalisedFirst(HistoryView::word(int(k))));
}

} // namespace

// The returned reference points to a static and stays valid. Each pin spacing is a 24th of its
// span, for example 86400 / 24 = 3600 for a day, so pins keep about the same distance on screen in
// every range.
const HistoryView::RangeInfo& HistoryView::info(Range range)
{
    static const RangeInfo day{86400, 900, 3600, "24 Hours", "the last 24 hours"};
    static const RangeInfo days4{345600, 3600, 14400, "4 Days", "4 days"};
    static const RangeInfo days7{604800, 7200, 25200, "7 Days", "7 days"};
    static const RangeInfo days30{2592000, 21600, 108000, "30 Days", "30 days"};
    static const RangeInfo year{31536000, 259200, 31536000.0 / 24, "1 Year", "a year"};
    switch (range) {
    case Range::day:
        return day;
    case Range::days4:
        return days4;
    case Range::days7:
        return days7;
    case Range::days30:
        return days30;
    case Range::year:
        return year;
    }
    // Reached only by a value outside the enumeration, which is treated as a day.
    return day;
}

std::string HistoryView::phrase(Range range)
{
    return tr(info(range).phrase);
}

std::string HistoryView::word(int number)
{
    const std::string digits = std::to_string(number);
    if (number < 0 || number > 9)
        return digits;
    // ICU calls do nothing when handed a status that already holds a failure, so it has to start
    // out as zero error.
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale(Format::locale().identifier.c_str());
    icu::RuleBasedNumberFormat formatter(icu::URBNF_SPELLOUT, locale, status);
    if (U_FAILURE(status))
        return digits;
    icu::UnicodeString spelled;
    formatter.format(static_cast<int32_t>(number), spelled);
    std::string text;
    spelled.toUTF8String(text);
    // Digits are the fallback throughout, so a sentence is never left with a gap where its number
    // belongs.
    return text.empty() ? digits : text;
}

// Picks greedily: the heaviest incident is taken first, and each later one only if it starts far
// enough from those already taken. The first candidate always passes, so the result is empty only
// for empty input.
std::vector<Incident> HistoryView::pinned(const std::vector<Incident>& incidents, Range range)
{
    std::vector<std::pair<double, const Incident*>> weighted;
    // Weight is the duration, at least 60 seconds so that open and very short incidents still
    // count, times 1.5 for a non-zero state. Ten minutes with state 1 weigh 900 and beat 800
    // seconds with state 0.
    for (const Incident& incident : incidents)
        weighted.push_back(
            {std::max(incident.duration(), 60.0) * (incident.state != 0 ? 1.5 : 1.0), &incident});
    // Stable, so equally heavy incidents keep their incoming order and the same input gives the
    // same pins.
    std::stable_sort(weighted.begin(), weighted.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const double spacing = info(range).pinSpacing;
    std::vector<Incident> picked;
    for (const auto& [weight, incident] : weighted) {
        if (picked.size() >= maxPins)
            break;
        // The distance must exceed the spacing. With a day's 3600 seconds and starts at 0, 3000
        // and 7200 in falling weight, the second is skipped and the third is taken.
        bool apart = std::all_of(picked.begin(), picked.end(), [&](const Incident& other) {
            return std::fabs(incident->start - other.start) > spacing;
        });
        if (apart)
            picked.push_back(*incident);
    }
    // Back to time order, because build() numbers the pins in the order it receives them.
    std::stable_sort(picked.begin(), picked.end(),
                     [](const Incident& a, const Incident& b) { return a.start < b.start; });
    return picked;
}

std::pair<std::string, std::string> HistoryView::sentences(const std::vector<Incident>& incidents,
                                                           const std::vector<Incident>& pinned, Range,
                                                           bool hasImported, bool isEmpty)
{
    // Comes first: without chart points the welcome text is shown even if incidents were passed
    // in.
    if (isEmpty)
        return {tr("History starts now."),
                tr("Quorvel keeps a year from today. Check back in a little while.")};
    const std::string note =
        hasImported
            ? tr("The days before you installed Quorvel come from macOS's own log, so nothing is missing.")
            : tr("Quorvel keeps a minute-by-minute record for a week, and an hourly one for a year.");
    const std::size_t n = pinned.size();
    if (n == 0)
        return {tr("A quiet stretch. Nothing stood out."), note};
    const std::size_t k = std::count_if(pinned.begin(), pinned.end(),
                                        [](const Incident& incident) { return incident.state >= 1; });
    // Three pins with one above normal read, in English, "Your Mac was busy three times. One was
    // worth a look."
    std::string count = n == 1 ? tr("once") : n == 2 ? tr("twice") : trf("%@ times", word(int(n)));
    std::string headline = trf("Your Mac was busy %@. %@", count, stateSentence(n, k));
    std::string detail = note;
    // Only said when some incidents got no pin. The added strings begin with a space because they
    // follow the note directly.
    if (n < incidents.size())
        detail += n == 1 ? tr(" The biggest is marked.") : trf(" The %@ biggest are marked.", word(int(n)));
    return {headline, detail};
}

HistoryView HistoryView::build(const HistoryStore& store, Range range, HistoryMetric metric, double now,
                               int coreCount, std::uint64_t totalMemory)
{
    const RangeInfo& span = info(range);
    HistoryView view;
    view.range = range;
    view.metric = metric;
    view.to = now;

    const auto installed = store.metaSeconds("installed_at");
    std::optional<double> importStart;
    // A stored "0" stands for an import that did not succeed, so the start of the import is read
    // only beside a positive end.
    if (auto until = store.metaSeconds("powerlog_until"); until && *until > 0)
        importStart = store.metaSeconds("powerlog_from");
    // With no record at all the oldest is now, which the next line turns into a window of one
    // hour.
    const double oldest = store.oldestRecord().value_or(now);
    // Starts at the oldest record but spans at least an hour and at most the range. For a day, a
    // first record 10 minutes old gives one hour, 2 hours old gives two, and 3 days old gives 24.
    view.from = std::max(now - span.seconds, std::min(oldest, now - 3600));

    // Six are fetched although four are listed: the featured app is chosen from all of them,
    // including those below the CPU minimum.
    const auto totals = store.topApps(view.from, now, 6, true, now);
    const double energyTotal = store.totalEnergyMJ(view.from, now, now);
    for (const AppTotal& total : totals) {
        if (view.topApps.size() >= keptTopApps)
            break;
        if (total.cpuSeconds >= topAppMinimumCPU)
            view.topApps.push_back({total.app, total.cpuSeconds,
                                    energyTotal > 0 ? std::optional(total.energyMJ / energyTotal * 100)
                                                    : std::nullopt});
    }
    // The first total of kind "app" is featured; if there is none, the first total of whatever
    // kind stands in.
    std::optional<AppRecord> featured;
    for (const AppTotal& total : totals)
        if (total.app.kind == "app") {
            featured = total.app;
            break;
        }
    if (!featured && !totals.empty())
        featured = totals.front().app;

    // Both series must use this same width, and the CPU capacity below is computed from it too.
    const double bucket = chartBucket(span, view.from, now);
    view.all = store.series(metric, view.from, now, bucket, std::nullopt, now);
    // For the other metrics the app series stays empty, and with it the app's name.
    const bool appMetric = metric == HistoryMetric::cpu || metric == HistoryMetric::energy;
    if (appMetric && featured)
        view.app = store.series(metric, view.from, now, bucket, featured->key, now);

    switch (metric) {
    case HistoryMetric::cpu: {
        // CPU seconds per bucket as a share of the whole machine.
        const double capacity = bucket * std::max(coreCount, 1);
        for (auto* series : {&view.all, &view.app})
            for (SeriesPoint& point : *series)
                point.value = std::min(100 * point.value / capacity, 100.0);
        view.scaleTop = 100;
        break;
    }
    case HistoryMetric::memory:
        view.scaleTop = static_cast<double>(totalMemory);
        break;
    case HistoryMetric::energy: {
        double largest = 0;
        for (const SeriesPoint& point : view.all)
            largest = std::max(largest, point.value);
        // Leaves 15 percent of room above the highest point, 230 for a largest value of 200. The
        // floor of 1 keeps the scale above zero when all points are zero.
        view.scaleTop = view.all.empty() ? 1.15 : std::max(1.0, 1.15 * largest);
        break;
    }
    case HistoryMetric::heat:
        view.scaleTop = 110;
        break;
    case HistoryMetric::systemCPU:
    case HistoryMetric::battery:
        view.scaleTop = 100;
        break;
    }

    const auto incidents = store.incidents(view.from, now);
    const auto picked = pinned(incidents, range);
    int number = 0;
    for (const Incident& incident : picked) {
        // The marker stands where the incident happened, at the height of the nearest point; a point's date is
        // its bucket's start, up to a bucket away from the incident.
        const double middle = std::clamp(incident.start + incident.duration() / 2, view.from, now);
        Pin pin{++number, incident, middle, 0};
        if (auto point = nearest(view.all, middle))
            pin.value = point->value;
        view.pins.push_back(std::move(pin));
    }

    // Narrower than hasImportedDays: the note about imported days is used only when days before
    // the installation are actually in view.
    const bool importedInWindow = importStart && installed && *installed > view.from;
    std::tie(view.headline, view.detail) =
        sentences(incidents, picked, range, importedInWindow, view.all.empty());

    if (installed && *installed > view.from)
        view.installedAt = installed;
    // Independent of the window. Without a stored installation time, now takes its place.
    view.hasImportedDays = importStart && *importStart < installed.value_or(now);
    if (!view.app.empty() && featured)
        view.appName = featured->name;
    return view;
}

} // namespace quorvel
