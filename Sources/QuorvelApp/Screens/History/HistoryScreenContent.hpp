#pragma once
// What the History screen says around its chart: the pickers' choices, the key that decides when the model
// is built again, the subtitle, the note under the chart, the legend, and each incident's and app's row
// texts. Qt-free; the screen draws these.

#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/History/HistoryView.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::historyScreen {

// The ranges and measures the pickers offer, in order, with their titles.
struct RangeChoice {
    HistoryView::Range range;
    std::string title;
};
std::vector<RangeChoice> ranges();
struct MetricChoice {
    HistoryMetric metric;
    std::string title;
};
std::vector<MetricChoice> metrics();

// "days4-cpu-12": the model is built again whenever this changes.
std::string loadKey(HistoryView::Range range, HistoryMetric metric, int historyTick);

// Formats a moment; the screen passes the locale's own formats, tests pass fixed ones.
using DateFormat = std::function<std::string(double unixSeconds)>;

// Whether the recorded history is shallower than the range, so the chart starts at the first record.
bool fillingIn(const HistoryView& view);
// "Reading your history…" until a model is there, then its start date and " to now", or since when history
// is recorded while it is shallower than the range.
std::string subtitle(const std::optional<HistoryView>& view, const DateFormat& weekdayDateTime);
// The sentences under the chart: the measure's own, and that the line fills in while history is shallower
// than the range.
std::optional<std::string> note(const HistoryView& view);
// The measure's own sentence alone.
std::optional<std::string> metricNote(const HistoryView& view);

// One legend item: the chart's total area ("All apps"/"This Mac", faint) and the highlighted app (solid).
struct LegendItem {
    std::string text;
    bool faint = false;
    friend bool operator==(const LegendItem&, const LegendItem&) = default;
};
std::vector<LegendItem> legend(const HistoryView& view);

// When an incident started: "Today 9:41 AM", "Yesterday 9:41 AM", else "Mon 9:41 AM".
std::string when(double date, double now, const Calendar& calendar, const DateFormat& shortTime,
                 const DateFormat& weekday);
// An incident's second line, by whether it was imported from the system's log and whether it was normal.
std::string caption(const Incident& incident);
// "No incident" row text for the range.
std::string nothingStoodOut(HistoryView::Range range);
// "Top apps over 4 days".
std::string topAppsTitle(HistoryView::Range range);
// CPU time: whole minutes below an hour, else hours with one decimal.
std::string hours(double cpuSeconds);
// An energy share as a whole percentage; "–" where no energy was recorded.
std::string energy(const std::optional<double>& share);

} // namespace quorvel::historyScreen
