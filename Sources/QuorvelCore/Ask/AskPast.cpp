// The answer about a named period of the past: what stood out, which apps kept the processor busiest, and a
// chart of the whole machine's CPU or of the chip's temperature.

#include "QuorvelCore/Ask/AskEngine.hpp"

#include "QuorvelCore/Ask/AskText.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Apps with less CPU time than this in the period are not worth naming.
constexpr double fewestCPUSeconds = 5;
// Periods up to this long are charted minute by minute, longer ones in ten-minute buckets.
constexpr double minuteChartSpan = 21600;
// A short incident is still shaded wide enough to see.
constexpr double narrowestHighlight = 60;

// Used where history is off or does not reach the period; the mark keeps AskChat from rewording
// the text.
AskAnswer noAnswer(std::string text)
{
    AskAnswer answer;
    answer.text = std::move(text);
    answer.isAnswer = false;
    return answer;
}

// The first incident that was a problem, else the first one.
const Incident* featured(const std::vector<Incident>& incidents)
{
    // The result points into the caller's vector, which must stay alive and unchanged while it is
    // used.
    auto problem =
        std::find_if(incidents.begin(), incidents.end(), [](const Incident& i) { return i.state > 0; });
    if (problem != incidents.end())
        return &*problem;
    return incidents.empty() ? nullptr : &incidents.front();
}

std::string capitalisedFirstCharacter(const std::string& text)
{
    // Split into characters and not bytes, so a first letter of several bytes is raised whole:
    // "yesterday" becomes "Yesterday".
    std::vector<std::string> characters = AskText::characters(text);
    if (characters.empty())
        return text;
    std::string result = AskText::uppercased(characters.front());
    for (size_t i = 1; i < characters.size(); ++i)
        result += characters[i];
    return result;
}

// "30%" from 9.95 up, "0.3%" below, in the display locale.
std::string shareOfOneCore(double share)
{
    // The limit is where one decimal would round up to 10.0: 9.94 still reads "9.9%", while 9.95
    // goes to the whole-number form. Negative shares are shown as zero.
    return share >= 9.95 ? Format::percent(share, false)
                         : Format::oneDecimalIn(std::max(share, 0.0), Format::locale()) + "%";
}

std::string busiestAppsSentence(const std::vector<AppTotal>& apps, double span)
{
    if (apps.empty())
        return {};
    std::string list;
    // CPU seconds over the period's length give the average: 540 seconds in an hour is 540 / 3600
    // * 100, or 15% of one core. The span must be above zero, which holds because a period starts
    // before it ends.
    for (const AppTotal& app : apps)
        list += (list.empty() ? "" : ", ") + trf("%@ (%@ of one CPU core on average)", app.app.name,
                                                 shareOfOneCore(app.cpuSeconds / span * 100));
    return apps.size() == 1 ? trf("The busiest app was %@.", list) : trf("The busiest apps were %@.", list);
}

} // namespace

AskAnswer AskEngine::past(const Period& period, bool heat) const
{
    if (!history_)
        return noAnswer(tr("There is no history yet. Quorvel records it while it runs."));

    // Only the start gets a day name, as in "yesterday 14:00–16:00"; a period that ends on another
    // day shows just the clock time there.
    std::string stretch = day(period.from, now_, *calendar_) + " " + clock(period.from, *calendar_) + "–" +
                          clock(period.to, *calendar_);
    AskSource historySource{AskSource::History{period.from, period.to}, trf("From History, %@", stretch),
                            std::nullopt};

    std::optional<HistoryCoverage> coverage = history_->coverage();
    // Any overlap is enough, but touching is not: for 13:00 to 14:00, records that begin at 14:00
    // count as none, while records that begin at 13:59 let the answer go on.
    if (!coverage || !(coverage->oldest < period.to) || !(coverage->newest > period.from))
        return noAnswer(
            trf("Quorvel has no history for %@. It records while it runs, and keeps what macOS noted "
                "for the 4 days before it was installed.",
                period.words));

    std::vector<Incident> incidents = history_->incidents(period.from, period.to);
    std::vector<AppTotal> apps = history_->topApps(period.from, period.to, 3, true, now_);
    // Exactly 5 seconds stays in. The list may become empty, and the answer then has no sentence
    // about busy apps.
    std::erase_if(apps, [](const AppTotal& app) { return !(app.cpuSeconds >= fewestCPUSeconds); });
    double span = period.to - period.from;

    std::vector<std::string> parts;
    std::optional<AskChart::Range> highlight;
    const Incident* shown = featured(incidents);
    if (!shown) {
        parts.push_back(trf("Nothing stood out %@.", period.words));
    } else {
        // An incident without an end is treated as lasting until the end of the period.
        double end = shown->end.value_or(period.to);
        // An incident of 20 seconds from 15:00:00 is shaded until 15:01:00. Only the shading is
        // widened; the sentence below keeps the real end.
        highlight = AskChart::Range{shown->start, std::max(end, shown->start + narrowestHighlight)};
        parts.push_back(trf("%@ from %@ to %@: %@.",
                            capitalisedFirstCharacter(day(shown->start, now_, *calendar_)),
                            clock(shown->start, *calendar_), clock(end, *calendar_), shown->title));
        // Since featured prefers problems, a shown state of 0 means that no incident in the period
        // was one.
        if (shown->state == 0)
            parts.push_back(tr("That's normal background work."));
        // The count leaves out the incident already described: two incidents give "1 more", four
        // give "3 more".
        if (incidents.size() == 2)
            parts.push_back(tr("1 more thing stood out in that time."));
        else if (incidents.size() > 2)
            parts.push_back(trf("%lld more things stood out in that time.",
                                static_cast<long long>(incidents.size() - 1)));
    }
    parts.push_back(busiestAppsSentence(apps, span));

    AskAnswer answer;
    // Keeps the number of points moderate: six hours by the minute is about 360, a full day in
    // ten-minute buckets about 144.
    double bucket = span <= minuteChartSpan ? 60 : 600;
    std::vector<SeriesPoint> points = history_->series(heat ? HistoryMetric::heat : HistoryMetric::systemCPU,
                                                       period.from, period.to, bucket, std::nullopt, now_);
    double peak = 0;
    for (const SeriesPoint& point : points)
        peak = std::max(peak, point.value);
    // With fewer than three points, or nothing above zero, the answer goes out as text alone, and
    // a question about heat then gets no temperature sentence either.
    if (points.size() >= 3 && peak > 0) {
        AskChart chart;
        if (heat) {
            // Rounded once, so the chart's label and the sentence agree: 84.6 reads 85 in both.
            long long degrees = std::llround(peak);
            chart.peak = trf("%lld° peak", degrees);
            chart.title = trf("Chip temperature, %@", stretch);
            parts.push_back(trf("The chip peaked at %lld°.", degrees));
        } else {
            chart.peak = trf("%@ peak", Format::percent(peak, false));
            chart.title = trf("CPU, whole Mac, %@", stretch);
        }
        // The points are given away here, so the peak has to be worked out before this.
        chart.points = std::move(points);
        chart.from = period.from;
        chart.to = period.to;
        chart.highlight = highlight;
        answer.chart = std::move(chart);
    }

    // Joined only now because the chart step above may still add the temperature sentence.
    answer.text = AskText::sentences(parts);
    answer.sources = {historySource};
    // The incident's app key is looked up among the guide's bundle IDs. The first entry that lists
    // it becomes a second source after History; without a match, History stands alone.
    if (shown && shown->appKey)
        for (const GuideEntry& entry : guide_->entries()) {
            const auto& ids = entry.match.bundleIDs;
            if (std::find(ids.begin(), ids.end(), *shown->appKey) != ids.end()) {
                answer.sources.push_back(AskSource{AskSource::Guide{entry.id},
                                                   trf("%@ in the process guide", entry.displayName),
                                                   shown->bundlePath});
                break;
            }
        }
    return answer;
}

} // namespace quorvel
