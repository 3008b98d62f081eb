/*
 * Condenses stored history into a CPU curve, numbered markers and short findings. `build` gives up
 * early when the import facts or the data are too thin, then turns CPU buckets into points, picks
 * the marked incidents and moves each marker onto the nearest point. The findings come last
 * because their text refers to markers by number. That number is the position in the marked list,
 * so the list must be in time order before either is written.
 */
#include "QuorvelCore/History/FirstLook.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace quorvel {

namespace {

constexpr double bucketSeconds = 1800;
// Twelve buckets of 1800 s are six hours of recorded data. They need not be adjacent, since
// cpuSeries returns no bucket for a gap.
constexpr std::size_t minimumBuckets = 12;
constexpr double markerSpacing = 21600;

// Compares start and app rather than the row id. Two incidents that both lack an app and start
// together count as the same.
bool sameIncident(const Incident& a, const Incident& b)
{
    return a.start == b.start && a.appKey == b.appKey;
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3. The value must be finite and fit a
// long long, or the cast is undefined.
long long roundedHalfAway(double value)
{
    return static_cast<long long>(std::round(value));
}

// The local weekday (0 Sunday) and hour of `date`. The machine's calendar answers through localtime_r; any
// other calendar through its midnights, with its offset from UTC taken as lying between -11 and +13 hours.
struct LocalFields {
    int weekday = 0;
    int hour = 0;
};

LocalFields localFields(double date, const Calendar& calendar)
{
    // Only the machine's calendar may use localtime_r, which answers in the process's own time
    // zone. floor keeps times before 1970 in the right second: -0.5 becomes -1, not 0. If the call
    // fails, the general path below takes over.
    if (dynamic_cast<const LocalCalendar*>(&calendar)) {
        time_t whole = static_cast<time_t>(std::floor(date));
        tm local{};
        if (localtime_r(&whole, &local))
            return {local.tm_wday, local.tm_hour};
    }
    const double midnight = calendar.startOfDay(date).value_or(std::floor(date / 86400) * 86400);
    // Recovers the offset from where local midnight falls in the UTC day. At UTC+2 midnight is
    // 22:00 UTC (79200), so -79200 + 86400 = 7200. At UTC-5 it is 05:00 (18000), giving 68400,
    // which exceeds 46800 and becomes -18000.
    double offset = std::fmod(-midnight, 86400.0);
    if (offset < 0)
        offset += 86400;
    if (offset > 13 * 3600)
        offset -= 86400;
    // midnight + offset is a whole number of days, and adding 0.5 before floor absorbs
    // floating-point error. The double modulo below keeps days before 1970 in range: day -5 gives
    // -1, then 6, a Saturday.
    const long long day = static_cast<long long>(std::floor((midnight + offset) / 86400 + 0.5));
    const int weekday = static_cast<int>(((day + 4) % 7 + 7) % 7); // 1970-01-01 was a Thursday
    // Without an answer from the calendar the hour is the time elapsed since midnight, clamped
    // because a day with a clock change can last 25 hours.
    const int hour = calendar.hourOfDay(date).value_or(
        static_cast<int>(std::clamp(std::floor((date - midnight) / 3600), 0.0, 23.0)));
    return {weekday, hour};
}

std::string weekdayName(int weekday)
{
    // 1970-01-04 was a Sunday; format noon of the matching day in UTC.
    const UDate noon = (3.0 + weekday) * 86400000.0 + 43200000.0;
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString("EEEE"),
                                    icu::Locale(Format::locale().identifier.c_str()), status);
    // After a failed construction the formatter must not be used, so the name stays empty.
    if (U_FAILURE(status))
        return {};
    // The formatter takes ownership of the zone, so it is not deleted here. In the default zone,
    // noon UTC would already be the next day for places 12 hours or more ahead.
    formatter.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    icu::UnicodeString text;
    formatter.format(noon, text);
    std::string name;
    text.toUTF8String(name);
    return name;
}

// Position plus one equals the marker id, because `build` numbers the same list in the same order.
// The text starts with a space as it is appended to a finished sentence.
std::string markedNote(const Incident& incident, const std::vector<Incident>& marked)
{
    for (std::size_t k = 0; k < marked.size(); ++k)
        if (sameIncident(incident, marked[k]))
            return trf(" Marked %lld above.", static_cast<long long>(k + 1));
    return {};
}

std::vector<Incident> pickMarked(const std::vector<Incident>& incidents)
{
    std::vector<std::pair<double, const Incident*>> weighted;
    // Weight is duration times peak, with a missing peak taken as 100: 600 s at 300 (180000)
    // outranks 1200 s at 100 (120000).
    for (const Incident& incident : incidents)
        weighted.push_back({incident.duration() * incident.peakValue.value_or(100), &incident});
    std::stable_sort(weighted.begin(), weighted.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Incident> picked;
    for (const auto& [weight, incident] : weighted) {
        if (picked.size() >= 2)
            break;
        // The second pick must start more than six hours from the first, so both markers don't
        // crowd one episode; exactly six hours is still too close.
        if (picked.empty() || std::fabs(incident->start - picked.front().start) > markerSpacing)
            picked.push_back(*incident);
    }
    // Back from weight order to time order, which the marker numbers depend on.
    std::stable_sort(picked.begin(), picked.end(),
                     [](const Incident& a, const Incident& b) { return a.start < b.start; });
    return picked;
}

std::optional<FirstLook::Finding> normalFinding(const std::vector<Incident>& incidents,
                                                const std::vector<Incident>& marked, const Calendar& calendar)
{
    std::vector<const Incident*> normal, background;
    for (const Incident& incident : incidents)
        if (incident.state == 0) {
            normal.push_back(&incident);
            // An incident without an app also lands here, since an empty key differs from "macos".
            // Incidents keyed "macos" are used only when nothing else qualifies.
            if (incident.appKey != "macos")
                background.push_back(&incident);
        }
    const auto& candidates = background.empty() ? normal : background;
    const Incident* longest = nullptr;
    // The strict comparison keeps the first of equally long incidents, which is the earliest
    // because the store returns them by start.
    for (const Incident* incident : candidates)
        if (!longest || incident->duration() > longest->duration())
            longest = incident;
    if (!longest)
        return std::nullopt;
    return FirstLook::Finding{"normal",
                              trf("%@ on %@", longest->title, FirstLook::dayPart(longest->start, calendar)),
                              tr("That's normal background work. It stops on its own.") +
                                  markedNote(*longest, marked),
                              FirstLook::Finding::Status::normal,
                              longest->bundlePath,
                              true};
}

std::optional<FirstLook::Finding> energyFinding(const HistoryStore& store, double from, double until,
                                                double now, int days)
{
    // Both queries must get the same `now`, which decides between minute and hour tables;
    // otherwise the share would compare different sources. The `false` ranks by energy, so the
    // first row of kind "app" is the top app, if one is among the first twelve rows.
    const auto totals = store.topApps(from, until, 12, false, now);
    const double total = store.totalEnergyMJ(from, until, now);
    auto app =
        std::find_if(totals.begin(), totals.end(), [](const AppTotal& t) { return t.app.kind == "app"; });
    if (app == totals.end() || total <= 0 || app->energyMJ <= 0)
        return std::nullopt;
    // The threshold below tests the rounded share, so 296 of 1000 (29.6) becomes 30 and is worth
    // watching.
    const long long share = roundedHalfAway(app->energyMJ / total * 100);
    return FirstLook::Finding{
        "energy",
        trf("%@ used the most energy", app->app.name),
        trf("About %lld%% of the energy your apps used over %lld days.", share, static_cast<long long>(days)),
        share >= 30 ? FirstLook::Finding::Status::worthWatching : FirstLook::Finding::Status::normal,
        app->app.bundlePath,
        false};
}

FirstLook::Finding heavyOrCalm(const std::vector<Incident>& incidents, const std::vector<Incident>& marked,
                               int coreCount, const Calendar& calendar)
{
    const Incident* heaviest = nullptr;
    double heaviestWeight = 0;
    for (const Incident& incident : incidents) {
        if (incident.state == 0)
            continue;
        // The same weight as in pickMarked, so the heaviest incident here is judged by the same
        // measure as the markers.
        double weight = incident.peakValue.value_or(100) * incident.duration();
        if (!heaviest || weight > heaviestWeight) {
            heaviest = &incident;
            heaviestWeight = weight;
        }
    }
    if (!heaviest)
        return {"calm",
                tr("No app ran away with your Mac"),
                tr("Nothing kept a CPU core busy for more than ten minutes."),
                FirstLook::Finding::Status::normal,
                std::nullopt,
                true};
    // The peak is in percent of one core: 400 on 8 cores is 50% of the machine. The divisor is at
    // least 1, so a zero core count cannot divide by zero.
    const double share = std::min(heaviest->peakValue.value_or(0) / std::max(coreCount, 1), 100.0);
    return {"heavy",
            trf("%@ on %@", heaviest->title, FirstLook::dayPart(heaviest->start, calendar)),
            trf("At its busiest it used %lld%% of your whole Mac.", roundedHalfAway(share)) +
                markedNote(*heaviest, marked),
            FirstLook::Finding::Status::worthWatching,
            heaviest->bundlePath,
            false};
}

} // namespace

int FirstLook::days() const
{
    return std::max(1, static_cast<int>(roundedHalfAway((until - from) / 86400)));
}

// Hours 22 to 4 fall through to night. The weekday is that of the date itself, so 02:00 on
// Wednesday reads "Wednesday night".
std::string FirstLook::dayPart(double date, const Calendar& calendar)
{
    const LocalFields local = localFields(date, calendar);
    const std::string weekday = weekdayName(local.weekday);
    if (local.hour >= 5 && local.hour <= 11)
        return trf("%@ morning", weekday);
    if (local.hour >= 12 && local.hour <= 16)
        return trf("%@ afternoon", weekday);
    if (local.hour >= 17 && local.hour <= 21)
        return trf("%@ evening", weekday);
    return trf("%@ night", weekday);
}

std::optional<FirstLook> FirstLook::build(const HistoryStore& store, double until, int coreCount,
                                          const Calendar& calendar, const Clock& clock)
{
    const auto from = store.metaSeconds("powerlog_from");
    if (!from)
        return std::nullopt;
    const auto imported = store.metaSeconds("powerlog_until");
    if (!imported || *imported <= 0)
        return std::nullopt;
    if (until - *from < 86400)
        return std::nullopt;

    const auto buckets = store.cpuSeries(*from, until, bucketSeconds);
    if (buckets.size() < minimumBuckets)
        return std::nullopt;
    FirstLook look;
    look.from = *from;
    look.until = until;
    // CPU seconds the whole machine offers in one bucket: 8 cores give 14400, so 3600 used is 25%.
    const double capacity = bucketSeconds * std::max(coreCount, 1);
    for (const CPUBucket& bucket : buckets)
        look.points.push_back({bucket.start, std::min(100 * bucket.cpuSeconds / capacity, 100.0)});

    const auto incidents = store.incidents(*from, until);
    const auto marked = pickMarked(incidents);
    int number = 0;
    for (const Incident& incident : marked) {
        const double middle = incident.start + incident.duration() * 0.5;
        Marker marker{++number, middle, 0, {}};
        // Moves the marker onto the curve. Points sit at bucket starts, so a middle of 10:20 goes
        // to 10:30 rather than 10:00; on a tie the earlier point stays.
        const Point* best = nullptr;
        for (const Point& point : look.points)
            if (!best || std::fabs(point.date - middle) < std::fabs(best->date - middle))
                best = &point;
        if (best) {
            marker.date = best->date;
            marker.cpuPercent = best->cpuPercent;
        }
        marker.caption =
            trf("%@ on %@", incident.appName.value_or(tr("macOS")), dayPart(incident.start, calendar));
        look.markers.push_back(std::move(marker));
    }

    if (auto normal = normalFinding(incidents, marked, calendar))
        look.findings.push_back(std::move(*normal));
    if (auto energy = energyFinding(store, *from, until, clock.now(), look.days()))
        look.findings.push_back(std::move(*energy));
    // This one is added unconditionally, so the findings are never empty.
    look.findings.push_back(heavyOrCalm(incidents, marked, coreCount, calendar));
    return look;
}

} // namespace quorvel
