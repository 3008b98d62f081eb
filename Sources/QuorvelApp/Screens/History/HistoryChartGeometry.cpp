/*
 * Maps dates and values to chart coordinates, and picks the moments and texts of the axis labels.
 * The constructor copies the size, date range and scale from the model; x and y do the basic
 * mapping, and pin, tick and installed build on them and add limits at the edges. The functions in
 * historyChart need no geometry: ticks asks the calendar for local hours and midnights, and
 * middleLabel depends only on the measure and its scale.
 */
#include "QuorvelApp/Screens/History/HistoryChartGeometry.hpp"

#include "QuorvelCore/Format/Format.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel {

HistoryChartGeometry::HistoryChartGeometry(double width, double height, const HistoryView& view)
    : width(width), height(height), from(view.from), to(view.to), scaleTop(view.scaleTop)
{
}

// The floor of one second keeps x from dividing by zero when from and to are equal.
double HistoryChartGeometry::span() const
{
    return std::max(to - from, 1.0);
}

// Not clamped: a date before from gives a negative x and one after to lies beyond the width.
// Callers that need a point inside the chart clamp it themselves.
double HistoryChartGeometry::x(double date) const
{
    return width * (date - from) / span();
}

double HistoryChartGeometry::y(double value) const
{
    const double h = plotHeight();
    double ratio = scaleTop > 0 ? value / scaleTop : 0;
    // A NaN would pass through clamp unchanged and reach the painter, so any ratio that is not
    // finite is drawn at zero.
    if (!std::isfinite(ratio))
        ratio = 0;
    return h - (h - topRoom) * std::clamp(ratio, 0.0, 1.0);
}

HistoryChartGeometry::Point HistoryChartGeometry::pin(double date, double value) const
{
    // In a chart narrower than 24 points the right limit would fall below the left one, and clamp
    // requires ordered limits; max keeps them equal instead.
    const double right = std::max(pinInset, width - pinInset);
    return {std::clamp(x(date), pinInset, right), std::max(y(value) - pinLift, pinInset)};
}

HistoryChartGeometry::Point HistoryChartGeometry::tick(double date) const
{
    return {std::clamp(x(date), 16.0, std::max(16.0, width - 40)), plotHeight() + 13};
}

std::optional<HistoryChartGeometry::Installed> HistoryChartGeometry::installed(const HistoryView& view) const
{
    const bool logHoldsIt = view.metric == HistoryMetric::cpu || view.metric == HistoryMetric::energy;
    if (!view.installedAt || !view.hasImportedDays || !logHoldsIt)
        return std::nullopt;
    // This x is unclamped: an installation before the range gives a negative lineX and a shade of
    // width 0.
    const double o = x(*view.installedAt);
    Installed made;
    made.shadeWidth = std::max(o, 0.0);
    made.lineX = o;
    made.captionShown = o > 220;
    // The label sits left of the line when there is room, otherwise right of it: a line at 200
    // puts its centre at 138, a line at 100 puts it at 162.
    made.label = {o > 150 ? o - 62 : o + 62, 56};
    return made;
}

namespace historyChart {

namespace {

constexpr double hourlyUpTo = 129600;  // 36 hours
constexpr double weekdaysUpTo = 691200; // 8 days
constexpr double weeksUpTo = 3456000;   // 40 days

// The next whole local hour after `date`.
std::optional<double> endOfHour(double date, const Calendar& calendar)
{
    auto offset = calendar.secondsFromUTC(date);
    if (!offset)
        return std::nullopt;
    const double local = date + *offset;
    // Rounds in local time and converts back. With an offset of 19800 seconds, date 0 is 5:30
    // local, so the result is 1800, which is 6:00. A date exactly on the hour moves to the next
    // one.
    return std::floor(local / 3600) * 3600 + 3600 - *offset;
}

} // namespace

std::vector<Tick> ticks(double from, double to, const Calendar& calendar)
{
    std::vector<Tick> made;
    const double span = to - from;
    // False only when the span is NaN, which would otherwise make the comparisons and the integer
    // conversion below meaningless.
    if (!(span == span))
        return made;
    if (span <= hourlyUpTo) {
        // Steps through whole hours and keeps local hours 0, 6, 12 and 18. Stopping a twelfth of
        // the span early leaves two hours free before the end of a 24-hour chart.
        double t = endOfHour(from, calendar).value_or(from);
        // At most 36 hourly steps: the span is at most 36 hours.
        for (int step = 0; step <= 40 && t < to - span / 12; ++step, t += 3600)
            if (auto hour = calendar.hourOfDay(t); hour && *hour % 6 == 0)
                made.push_back({t, TickStyle::hour});
        return made;
    }
    const int days = span <= weekdaysUpTo ? 1 : span <= weeksUpTo ? 7 : 61;
    const TickStyle style = span <= weekdaysUpTo ? TickStyle::weekday : TickStyle::dayMonth;
    auto start = calendar.startOfDay(from);
    if (!start)
        return made;
    // Labels begin at the day after the one holding from, as that day's own midnight is usually
    // left of the chart. The loop also ends when the calendar returns no date; over seven days it
    // stops half a day before the end.
    std::optional<double> t = *start + 86400;
    // One step per day of the span at the most, whatever the calendar answers.
    const auto bound = static_cast<int>(span / 86400) + 2;
    for (int step = 0; t && *t < to - span / 14 && step < bound; ++step) {
        made.push_back({*t, style});
        t = calendar.addingDays(*t, days);
    }
    return made;
}

std::optional<std::string> middleLabel(HistoryMetric metric, double scaleTop)
{
    switch (metric) {
    case HistoryMetric::cpu:
    case HistoryMetric::systemCPU:
    case HistoryMetric::battery:
        return std::string("50%");
    case HistoryMetric::memory: {
        // Limits the value before the conversion: a negative double, or one of 2^64 and above, has
        // no defined result as a 64-bit unsigned integer.
        const double half = std::max(scaleTop / 2, 0.0);
        std::string text = Format::memory(static_cast<std::uint64_t>(std::min(half, 1.8e19)));
        for (auto at = text.find(".0"); at != std::string::npos; at = text.find(".0"))
            text.erase(at, 2);
        return text;
    }
    case HistoryMetric::energy:
        return std::nullopt;
    case HistoryMetric::heat:
        // The conversion drops the fraction, so a scale top of 105 is labelled 52.
        return std::to_string(static_cast<long long>(std::max(scaleTop / 2, 0.0))) + "\u00B0";
    }
    return std::nullopt;
}

} // namespace historyChart

} // namespace quorvel
