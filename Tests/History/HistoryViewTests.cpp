/*
 * Checks how a chart view is built from stored history. Stores are filled through write, sometimes
 * folded with rollUp, and then read by HistoryView::build with a fixed present, so results do not
 * depend on the clock. In build, the range and the oldest recorded data set the window, the metric
 * sets the scale and the points, and incidents become pins placed on those points. Pin choice and
 * wording are also tested on their own through pinned and sentences, which take plain incident
 * lists and need no store.
 */
#include "HistoryTestSupport.hpp"

#include "QuorvelCore/History/HistoryView.hpp"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

const double NOW = 1'700'000'000.0 / 3600 * 3600 + 1800; // half past an hour
using Range = HistoryView::Range;

// A state of 1 makes a finding, worded as worth a look, and 0 makes normal activity; the rule
// follows the state so that the two agree. An end of nullopt leaves the incident open.
Incident incident(double start, std::optional<double> end, int state, std::string title = "t")
{
    Incident i;
    i.start = start;
    i.end = end;
    i.state = state;
    i.rule = state ? "cpuCulprit" : "normalBusy";
    i.title = std::move(title);
    return i;
}

// Keeps the given order, so one comparison checks both which incidents were picked and how they
// were sorted.
std::vector<double> starts(const std::vector<Incident>& incidents)
{
    std::vector<double> found;
    for (const auto& i : incidents)
        found.push_back(i.start);
    return found;
}

} // namespace

TEST(HistoryView, RangesAndWords)
{
    EXPECT_EQ(allCases<Range>().size(), 5u);
    EXPECT_EQ(fromRaw<Range>("days30"), Range::days30);
    // An unknown raw name gives nothing instead of falling back to a default range.
    EXPECT_FALSE(fromRaw<Range>("week"));
    // A twenty-fourth of the range. For the year that is 365 / 24, about 15.2 days between pins.
    EXPECT_EQ(HistoryView::info(Range::year).pinSpacing, 31536000.0 / 24);
    EXPECT_EQ(HistoryView::info(Range::day).title, "24 Hours");
    EXPECT_EQ(HistoryView::phrase(Range::days4), "4 days");
    // Small counts are spelled out, while 10 and negative numbers come back as digits.
    EXPECT_EQ(HistoryView::word(0), "zero");
    EXPECT_EQ(HistoryView::word(4), "four");
    EXPECT_EQ(HistoryView::word(10), "10");
    EXPECT_EQ(HistoryView::word(-1), "-1");
}

TEST(HistoryView, WindowNeverStartsBeforeRecordedHistoryButShowsAnHour)
{
    auto empty = memoryStore();
    // With nothing recorded each range falls back to the last hour, so the chart still has a width
    // to draw on.
    for (auto range : allCases<Range>())
        EXPECT_EQ(HistoryView::build(*empty, range, HistoryMetric::cpu, NOW, 4, 0).from, NOW - 3600);

    auto store = memoryStore();
    ASSERT_FALSE(store->write({app("a")}, {minute("a", std::int64_t(NOW) - 7200, 1)}, {}, {}, NOW));
    // The only sample is 7200 s old, younger than the start of either range, so both windows begin
    // at the sample.
    EXPECT_EQ(HistoryView::build(*store, Range::days7, HistoryMetric::cpu, NOW, 4, 0).from, NOW - 7200);
    EXPECT_EQ(HistoryView::build(*store, Range::day, HistoryMetric::cpu, NOW, 4, 0).from, NOW - 7200);

    // Hour rows reach further back than the week of minutes: the long ranges start at them.
    auto hourRow = minute("a", std::int64_t(NOW) / 3600 * 3600 - 20 * 86400, 1);
    // The row enters as a minute, and rollUp must fold it into an hour before pruning minutes
    // older than a week. Rolling up as of three hours ago leaves the first sample, two hours old,
    // outside the finished hours.
    ASSERT_FALSE(store->write({}, {hourRow}, {}, {}, NOW));
    ASSERT_FALSE(store->rollUp(NOW - 3 * 3600));
    EXPECT_EQ(HistoryView::build(*store, Range::days30, HistoryMetric::cpu, NOW, 4, 0).from,
              double(hourRow.t));
    // History now reaches back further than seven days, so the range's own length of 604800 s sets
    // the start.
    EXPECT_EQ(HistoryView::build(*store, Range::days7, HistoryMetric::cpu, NOW, 4, 0).from, NOW - 604800);
}

TEST(HistoryView, CPUIsAShareOfTheMachineAndTheFeaturedAppIsTheFirstRealApp)
{
    auto store = memoryStore();
    // All samples fall into one finished quarter hour. Drawn in 900 s steps they would merge into
    // a single point, so getting two points shows that the step is a minute.
    const std::int64_t bucket = std::int64_t(NOW) / 900 * 900 - 900;
    std::vector<AppRecord> apps{{"macos", "macOS", "macos", {}},
                                {"com.example.small", "Small", "app", "/apps/small.desktop"},
                                {"exe:/bin/busy", "busy", "unknown", {}}};
    auto sys = minute("macos", bucket, 2000'000'000'000);
    sys.energyMJ = 300;
    auto small = minute("com.example.small", bucket, 59'900'000'000);
    small.energyMJ = 100;
    auto busy = minute("exe:/bin/busy", bucket + 60, 90'000'000'000);
    ASSERT_FALSE(store->write(apps, {sys, small, busy}, {}, {}, NOW));

    // Less than an hour is recorded, so the chart's points are single minutes.
    auto view = HistoryView::build(*store, Range::day, HistoryMetric::cpu, NOW, 0, 0);
    ASSERT_EQ(view.all.size(), 2u);
    EXPECT_EQ(view.all[0].value, 100); // more than one core's worth of a minute, capped
    EXPECT_EQ(view.scaleTop, 100);
    // 59.9 s keeps Small out of the top apps, but it is still the app the chart features.
    ASSERT_EQ(view.topApps.size(), 2u);
    EXPECT_EQ(view.topApps[0].app.key, "macos");
    // Small's energy counts in the total although Small is not listed: 300 / (300 + 100) is 75 %.
    // The busy app has no energy reading and adds nothing.
    EXPECT_DOUBLE_EQ(view.topApps[0].energyShare.value_or(-1), 75);
    EXPECT_EQ(view.topApps[1].app.key, "exe:/bin/busy");
    EXPECT_EQ(view.appName, "Small");
    ASSERT_EQ(view.app.size(), 1u);
    // The core count passed to build is 0 and is treated as one core, so the share is 59.9 s of a
    // 60 s minute.
    EXPECT_NEAR(view.app[0].value, 100 * 59.9 / 60, 1e-9);

    // The remaining records are macOS and one of kind unknown. Neither is a real app, so the
    // featured name falls back to macOS.
    auto withoutApps = memoryStore();
    ASSERT_FALSE(withoutApps->write({apps[0], apps[2]}, {sys, busy}, {}, {}, NOW));
    EXPECT_EQ(HistoryView::build(*withoutApps, Range::day, HistoryMetric::energy, NOW, 4, 0).appName,
              "macOS");
}

TEST(HistoryView, ScaleTopPerMetric)
{
    auto empty = memoryStore();
    // An energy chart without readings gets 1.15, while a recorded 0 further down gives 1. Either
    // way the axis keeps a height and values can be divided by it.
    EXPECT_EQ(HistoryView::build(*empty, Range::day, HistoryMetric::energy, NOW, 4, 0).scaleTop, 1.15);
    // Memory takes its top from the last argument, here 8 << 20 = 8388608.
    EXPECT_EQ(HistoryView::build(*empty, Range::day, HistoryMetric::memory, NOW, 4, 8 << 20).scaleTop,
              8 << 20);
    EXPECT_EQ(HistoryView::build(*empty, Range::day, HistoryMetric::heat, NOW, 4, 0).scaleTop, 110);
    EXPECT_EQ(HistoryView::build(*empty, Range::day, HistoryMetric::battery, NOW, 4, 0).scaleTop, 100);

    auto store = memoryStore();
    auto tiny = minute("a", std::int64_t(NOW) - 600, 1);
    tiny.energyMJ = 0;
    ASSERT_FALSE(store->write({app("a")}, {tiny}, {}, {}, NOW));
    EXPECT_EQ(HistoryView::build(*store, Range::day, HistoryMetric::energy, NOW, 4, 0).scaleTop, 1);
    tiny.energyMJ = 100;
    // Writing the same app and minute again replaces the row. The peak is then 100, and 15 % of
    // headroom makes 115.
    ASSERT_FALSE(store->write({}, {tiny}, {}, {}, NOW));
    EXPECT_DOUBLE_EQ(HistoryView::build(*store, Range::day, HistoryMetric::energy, NOW, 4, 0).scaleTop, 115);
}

// Distance is measured between starts. In the first case the midpoints, 300 and h + 450, lie more
// than an hour apart, yet one pin is dropped because the starts are exactly an hour apart. Two
// pins need more than the spacing between them.
TEST(HistoryView, PinsGoToTheHeaviestIncidentsSpreadApart)
{
    const double h = 3600; // the day range's pin spacing
    struct Case {
        const char* label;
        std::vector<Incident> incidents;
        std::vector<double> picked;
    };
    // In the finding case, 600 s × 1.5 = 900 beats the normal 800 s, and the starts are one second
    // too close to keep both. In the last case all five weigh 60, so the first four in the given
    // order win, 9h is dropped, and the picks are then sorted by time.
    const Case cases[] = {
        {"exactly the spacing apart: only the heavier", {incident(0, 600, 0), incident(h, h + 900, 0)}, {h}},
        {"equal weights: the earlier in the store's order",
         {incident(0, 600, 0), incident(h, h + 600, 0)},
         {0}},
        {"a finding weighs 1.5 times", {incident(0, 800, 0), incident(h - 1, h - 1 + 600, 1)}, {h - 1}},
        {"an open incident counts as a minute",
         {incident(0, std::nullopt, 1), incident(2 * h, 2 * h + 80, 0)},
         {0, 2 * h}},
        {"at most four, in time order",
         {incident(5 * h, 5 * h + 60, 0), incident(0, 60, 0), incident(2 * h, 2 * h + 60, 0),
          incident(7 * h, 7 * h + 60, 0), incident(9 * h, 9 * h + 60, 0)},
         {0, 2 * h, 5 * h, 7 * h}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(starts(HistoryView::pinned(c.incidents, Range::day)), c.picked) << c.label;
}

// The headline counts the picked incidents and not all of them: ten incidents with four pins read
// as "four times". The remark that the biggest are marked appears when there are more incidents
// than pins.
TEST(HistoryView, Sentences)
{
    // The copies share one start time. That does no harm here, because sentences receives the
    // picks ready made and applies no spacing.
    auto normal = [](int n) { return std::vector<Incident>(n, incident(0, 60, 0)); };
    std::vector<Incident> mixed{incident(0, 60, 1), incident(0, 60, 0)};
    const std::string record =
        "Quorvel keeps a minute-by-minute record for a week, and an hourly one for a year.";
    const std::string imported =
        "The days before you installed Quorvel come from macOS's own log, so nothing is missing.";
    struct Case {
        std::vector<Incident> all, picked;
        bool hasImported, isEmpty;
        std::string headline, detail;
    };
    // An empty view takes precedence over the incidents passed with it, and imported days replace
    // the usual record-keeping detail. The other cases step through the wording for one, two, and
    // more picks with none, some, or all of them worth a look.
    const Case cases[] = {
        {normal(3), normal(2), false, true, "History starts now.",
         "Quorvel keeps a year from today. Check back in a little while."},
        {{}, {}, true, false, "A quiet stretch. Nothing stood out.", imported},
        {normal(10), normal(4), false, false, "Your Mac was busy four times. All four were normal.",
         record + " The four biggest are marked."},
        {{mixed[0], mixed[1], mixed[1]},
         mixed,
         false,
         false,
         "Your Mac was busy twice. One was worth a look.",
         record + " The two biggest are marked."},
        {normal(1), normal(1), false, false, "Your Mac was busy once. It was normal.", record},
        {normal(3), normal(1), false, false, "Your Mac was busy once. It was normal.",
         record + " The biggest is marked."},
        {normal(2), normal(2), false, false, "Your Mac was busy twice. Both were normal.", record},
        {{mixed[0]}, {mixed[0]}, false, false, "Your Mac was busy once. It was worth a look.", record},
        {std::vector<Incident>(3, mixed[0]), std::vector<Incident>(3, mixed[0]), false, false,
         "Your Mac was busy three times. Each was worth a look.", record},
        {{mixed[0], mixed[0], mixed[0], mixed[1]},
         {mixed[0], mixed[0], mixed[0], mixed[1]},
         false,
         false,
         "Your Mac was busy four times. Three were worth a look.",
         record},
    };
    for (const auto& c : cases) {
        auto [headline, detail] =
            HistoryView::sentences(c.all, c.picked, Range::day, c.hasImported, c.isEmpty);
        EXPECT_EQ(headline, c.headline);
        EXPECT_EQ(detail, c.detail) << c.headline;
    }
}

TEST(HistoryView, PinsStandOnTheChartAndImportedDaysAreNoted)
{
    auto store = memoryStore();
    // Aligned to a quarter hour and at least an hour before NOW, so the window begins at the first
    // sample and not at the one-hour minimum.
    const std::int64_t start = std::int64_t(NOW) / 900 * 900 - 4 * 900;
    // The installation lies inside the window, and the imported span covers the window's first 900
    // s. The installation mark and the note about imported days depend on these values.
    store->setMeta("installed_at", std::to_string(start + 900));
    store->setMeta("powerlog_from", std::to_string(start - 86400));
    store->setMeta("powerlog_until", std::to_string(start + 900));
    ASSERT_FALSE(store->write({app("a")},
                              {minute("a", start, 90'000'000'000), minute("a", start + 1800, 45'000'000'000)},
                              {incident(double(start + 1500), double(start + 2100), 1)}, {}, NOW));
    auto view = HistoryView::build(*store, Range::day, HistoryMetric::cpu, NOW, 1, 0);
    ASSERT_EQ(view.pins.size(), 1u);
    // Midpoint start + 1800 lies on the second point, a minute's worth of 45 s on one core.
    EXPECT_EQ(view.pins[0].id, 1);
    EXPECT_EQ(view.pins[0].date, double(start + 1800));
    // 45 / 60 is 75 %. The minutes without a sample do not dilute the point.
    EXPECT_DOUBLE_EQ(view.pins[0].value, 75);
    EXPECT_EQ(view.installedAt, double(start + 900));
    EXPECT_TRUE(view.hasImportedDays);
    EXPECT_EQ(view.headline, "Your Mac was busy once. It was worth a look.");
    EXPECT_EQ(view.detail,
              "The days before you installed Quorvel come from macOS's own log, so nothing is missing.");

    // Without readings of the metric the pins keep their midpoints at 0, under the empty-window sentences.
    auto heat = HistoryView::build(*store, Range::day, HistoryMetric::heat, NOW, 1, 0);
    ASSERT_EQ(heat.pins.size(), 1u);
    EXPECT_EQ(heat.pins[0].date, double(start + 1800));
    EXPECT_EQ(heat.pins[0].value, 0);
    EXPECT_EQ(heat.headline, "History starts now.");
    EXPECT_TRUE(heat.isEmpty());

    // An installation before the window: no mark, and the record-keeping note even with imported days.
    store->setMeta("installed_at", std::to_string(start - 20 * 86400));
    auto later = HistoryView::build(*store, Range::day, HistoryMetric::cpu, NOW, 1, 0);
    EXPECT_FALSE(later.installedAt);
    EXPECT_EQ(later.detail,
              "Quorvel keeps a minute-by-minute record for a week, and an hourly one for a year.");
}

TEST(HistoryView, AFirstHourDrawsItsMinutes)
{
    // Forty minutes recorded, each with 30 s of CPU on a two-core machine: a quarter of the machine.
    auto store = memoryStore();
    // Rounded down to a whole minute so that each sample starts on a minute boundary, with less
    // than an hour recorded in total.
    const std::int64_t first = std::int64_t(NOW) / 60 * 60 - 40 * 60;
    std::vector<MinuteSample> minutes;
    for (int i = 0; i < 40; ++i)
        minutes.push_back(minute("a", first + 60 * i, 30'000'000'000));
    ASSERT_FALSE(store->write({app("a")}, minutes, {incident(double(first + 600), double(first + 720), 1)}, {},
                              NOW));
    // With a longer history the week is drawn in two-hour steps, which would shrink these forty
    // minutes to one or two points. The short history has to override the step of each of these
    // ranges.
    for (Range range : {Range::days4, Range::days7, Range::year}) {
        auto view = HistoryView::build(*store, range, HistoryMetric::cpu, NOW, 2, 0);
        EXPECT_EQ(view.from, NOW - 3600);
        ASSERT_EQ(view.all.size(), 40u) << rawValue(range);
        for (const SeriesPoint& point : view.all)
            EXPECT_DOUBLE_EQ(point.value, 25);
        ASSERT_EQ(view.pins.size(), 1u);
        // The midpoint is (600 + 720) / 2 = 660 s after the first sample. The pin takes the value
        // there: 30 s out of 2 × 60 s, or 25 %.
        EXPECT_EQ(view.pins[0].date, double(first + 660));
        EXPECT_DOUBLE_EQ(view.pins[0].value, 25);
        ASSERT_EQ(view.topApps.size(), 1u);
        EXPECT_EQ(view.topApps[0].energyShare, std::nullopt); // no app's energy is known
    }
}

TEST(HistoryView, AWeekReadsItsHoursAndPinsWhereTheIncidentWas)
{
    // Eight days of one busy minute an hour, rolled up into hours; an incident three days ago.
    auto store = memoryStore();
    const std::int64_t hour = std::int64_t(NOW) / 3600 * 3600;
    std::vector<MinuteSample> minutes;
    // Eight days is a day more than both the range and the time minutes are kept. The window
    // therefore has its full length, and its oldest part can be read only from hour rows.
    for (std::int64_t t = hour - 8 * 86400; t < hour; t += 3600)
        minutes.push_back(minute("a", t, 36'000'000'000));
    const double incidentStart = double(hour - 3 * 86400 + 600);
    ASSERT_FALSE(store->write({app("a")}, minutes, {incident(incidentStart, incidentStart + 1200, 1)}, {}, NOW));
    ASSERT_FALSE(store->rollUp(NOW));

    auto view = HistoryView::build(*store, Range::days7, HistoryMetric::cpu, NOW, 1, 0);
    EXPECT_EQ(view.from, NOW - 604800);
    // Two-hour points, each with twice 36 s of CPU: one percent of one core.
    ASSERT_GE(view.all.size(), 83u);
    // Seven days hold 84 two-hour steps, and index 10 is well clear of the ends, where a step may
    // be partly filled. 72 s out of 7200 s is 1 %.
    EXPECT_NEAR(view.all[10].value, 1, 1e-9);
    EXPECT_EQ(view.all[1].date - view.all[0].date, 7200);
    ASSERT_EQ(view.pins.size(), 1u);
    // The pin stays at the incident's own midpoint, 600 s into its 1200 s, instead of snapping to
    // a two-hour point.
    EXPECT_EQ(view.pins[0].date, incidentStart + 600);
    EXPECT_NEAR(view.pins[0].value, 1, 1e-9);
}
