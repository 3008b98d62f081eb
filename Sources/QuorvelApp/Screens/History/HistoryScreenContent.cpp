/*
 * Turns a HistoryView and its parts into the choices, keys and sentences the screen displays. The
 * functions keep no state, and those that need a date written out take the formatter as an
 * argument. fillingIn is the shared test for a history shorter than the chosen range; both
 * subtitle and note depend on it. The other texts follow from the measure, the incident or the
 * figure passed in.
 */
#include "QuorvelApp/Screens/History/HistoryScreenContent.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <cmath>

namespace quorvel::historyScreen {

std::vector<RangeChoice> ranges()
{
    using Range = HistoryView::Range;
    std::vector<RangeChoice> made;
    // "24 Hours" is kept for other callers; this screen starts at four days.
    for (Range range : {Range::days4, Range::days7, Range::days30, Range::year})
        made.push_back({range, std::string(HistoryView::info(range).title)});
    return made;
}

// The order here is the order in the picker. systemCPU and battery are left out, though metricNote
// still handles them.
std::vector<MetricChoice> metrics()
{
    return {{HistoryMetric::cpu, tr("CPU")},
            {HistoryMetric::memory, tr("Memory")},
            {HistoryMetric::energy, tr("Energy")},
            {HistoryMetric::heat, tr("Heat")}};
}

// The tick is part of the key so that the same range and measure count as a new load once the
// history has moved on.
std::string loadKey(HistoryView::Range range, HistoryMetric metric, int historyTick)
{
    return std::string(rawValue(range)) + "-" + std::string(rawValue(metric)) + "-" + std::to_string(historyTick);
}

bool fillingIn(const HistoryView& view)
{
    // Compares the view's start with where a full range would start. For 7 days (604800 seconds)
    // ending at 1000000, a full range starts at 395200: a view from 500000 is still filling in,
    // one from 395200 is not.
    return view.from > view.to - HistoryView::info(view.range).seconds;
}

// The cases run from narrow to general: no view yet, filling in with at most an hour shown,
// filling in with more, and a full range. The hour case must precede the general one, which would
// also match it.
std::string subtitle(const std::optional<HistoryView>& view, const DateFormat& weekdayDateTime)
{
    if (!view)
        return tr("Reading your history\u2026");
    // While history is shallower than the range, the chart starts at the first record, not the range's start;
    // in the first hour it still shows the whole last hour.
    if (fillingIn(*view) && view->to - view->from <= 3600)
        return trf("The last hour, filling in to %@", HistoryView::phrase(view->range));
    if (fillingIn(*view))
        return trf("Recorded since %@, filling in to %@", weekdayDateTime(view->from),
                   HistoryView::phrase(view->range));
    return trf("%@ to now", weekdayDateTime(view->from));
}

std::optional<std::string> note(const HistoryView& view)
{
    // The filling-in sentence follows the measure's own note, or stands alone if there is none. An
    // empty view skips it, as there is no line to talk about.
    std::optional<std::string> measureNote = metricNote(view);
    if (view.isEmpty() || !fillingIn(view))
        return measureNote;
    const std::string filling = tr("The line fills in as Quorvel watches.");
    return measureNote ? *measureNote + " " + filling : filling;
}

std::optional<std::string> metricNote(const HistoryView& view)
{
    switch (view.metric) {
    case HistoryMetric::memory:
    case HistoryMetric::heat:
        // Needs both imported days and an installation moment: without them no measure reaches
        // further back than this one, and the sentence would explain nothing.
        if (view.hasImportedDays && view.installedAt)
            return tr("macOS's own log doesn't keep this, so it starts when you installed Quorvel.");
        return std::nullopt;
    case HistoryMetric::energy:
        return tr("Energy your apps used, compared with the busiest stretch in this range.");
    case HistoryMetric::cpu:
    case HistoryMetric::systemCPU:
    case HistoryMetric::battery:
        return std::nullopt;
    }
    return std::nullopt;
}

// The total comes first and is faint; the app is added only when the view names one. CPU and
// energy are summed over apps, while other measures describe the whole Mac.
std::vector<LegendItem> legend(const HistoryView& view)
{
    const bool apps = view.metric == HistoryMetric::cpu || view.metric == HistoryMetric::energy;
    std::vector<LegendItem> items = {{apps ? tr("All apps") : tr("This Mac"), true}};
    if (view.appName)
        items.push_back({*view.appName, false});
    return items;
}

std::string when(double date, double now, const Calendar& calendar, const DateFormat& shortTime,
                 const DateFormat& weekday)
{
    const std::string time = shortTime(date);
    const auto today = calendar.startOfDay(now);
    const auto day = calendar.startOfDay(date);
    if (today && day && *day == *today)
        return trf("Today %@", time);
    // Adds one calendar day instead of 86400 seconds, because a day with a clock change is 23 or
    // 25 hours long. If the calendar gives no start of day, the weekday form below is used.
    if (today && day && calendar.addingDays(*day, 1) == today)
        return trf("Yesterday %@", time);
    return weekday(date) + " " + time;
}

std::string caption(const Incident& incident)
{
    // Source 1 counts as imported and state 0 as normal, which gives four captions. An imported
    // incident keeps its own first sentence and adds where it came from.
    const bool imported = incident.source == 1;
    const bool normal = incident.state == 0;
    if (imported && normal)
        return trf("%@ From macOS's own log, before you installed Quorvel.", tr("Normal background work."));
    if (imported)
        return trf("%@ From macOS's own log, before you installed Quorvel.", tr("A long, busy stretch."));
    return normal ? tr("Normal background work.") : tr("Worth a look at the time.");
}

std::string nothingStoodOut(HistoryView::Range range)
{
    return trf("Nothing stood out in %@.", HistoryView::phrase(range));
}

std::string topAppsTitle(HistoryView::Range range)
{
    return trf("Top apps over %@", HistoryView::phrase(range));
}

std::string hours(double cpuSeconds)
{
    // 5400 seconds gives 1.5 hours, while 90 seconds rounds to 2 minutes. Rounding happens after
    // the choice of unit, so 3599 seconds reads as 60 minutes. Negative input counts as 0.
    if (cpuSeconds >= 3600)
        return trf("%@ h", Format::oneDecimalIn(cpuSeconds / 3600, Format::locale()));
    return trf("%lld min", static_cast<long long>(std::round(std::max(cpuSeconds, 0.0) / 60)));
}

std::string energy(const std::optional<double>& share)
{
    // A missing share shows a dash, so it is not mistaken for a real share of zero.
    return share ? Format::percent(*share, false) : std::string("\u2013");
}

} // namespace quorvel::historyScreen
