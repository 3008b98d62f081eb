/*
 * Computes where each minute's bars stand and which of them moved between two layouts. make is a
 * pure function of its arguments, so equal input gives layouts that compare equal, and changedArea
 * relies on this with exact comparisons of doubles. Heights are measured up from the baseline,
 * while y grows downwards, so each bar's y is the plot height less its own height. The time labels
 * hang on the reference that make stores.
 */
#include "QuorvelApp/Screens/Overview/MinuteBarLayout.hpp"

#include "QuorvelApp/Design/ClockTime.hpp"
#include "QuorvelApp/Design/WholeNumber.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// A share as a height of the plot, clamped to 0…100 %; a share that is not a number is nothing.
double heightFor(double percent, double plotHeight)
{
    // Tested first because std::clamp would hand the value back unchanged and spoil the bar's
    // geometry.
    if (std::isnan(percent))
        return 0;
    return plotHeight * std::clamp(percent, 0.0, 100.0) / 100;
}

} // namespace

MinuteBarLayout MinuteBarLayout::make(const std::vector<Timeline::Minute>& bars,
                                      const std::optional<std::string>& subjectID, double width, double height,
                                      double now)
{
    MinuteBarLayout layout;
    layout.plotHeight = std::max(0.0, height - labelBand);
    // A width of 300 gives slots of 10 and bars of 6, each with 2 free on either side.
    layout.slotWidth = std::max(0.0, width) / slotCount;
    layout.barWidth = layout.slotWidth * barFraction;
    layout.reference = bars.empty() ? now : bars.back().start;
    const std::size_t shown = std::min<std::size_t>(bars.size(), slotCount);
    const std::size_t first = bars.size() - shown;
    for (std::size_t i = 0; i < shown; ++i) {
        const Timeline::Minute& minute = bars[first + i];
        Bar bar;
        bar.start = minute.start;
        // Fills from the right: with five bars the first goes to slot 25 and the last to 29,
        // leaving the left of the chart empty.
        bar.slot = slotCount - static_cast<int>(shown) + static_cast<int>(i);
        const double x = layout.slotWidth * bar.slot + (layout.slotWidth - layout.barWidth) / 2;
        // Even an idle minute gets a bar 2 high, which sets it apart from a minute without data.
        const double totalHeight = std::max(stub, heightFor(minute.total, layout.plotHeight));
        bar.total = {x, layout.plotHeight - totalHeight, layout.barWidth, totalHeight};
        double share = 0;
        if (subjectID)
            if (auto found = minute.shares.find(*subjectID); found != minute.shares.end())
                share = found->second;
        // Never taller than the grey bar behind it.
        const double subjectHeight = heightFor(std::min(minute.total, share), layout.plotHeight);
        // The threshold is tested on the true height, before the stub is applied: 0.9 draws no
        // blue bar, while 1.2 is drawn 2 high.
        if (subjectHeight >= subjectThreshold) {
            const double drawn = std::max(stub, subjectHeight);
            bar.subject = Rect{x, layout.plotHeight - drawn, layout.barWidth, drawn};
        }
        layout.bars.push_back(bar);
    }
    return layout;
}

std::string MinuteBarLayout::leftLabel() const
{
    // The leftmost slot lies 29 minutes before the newest: 29 × 60 = 1740 seconds.
    return clockTime::shortTime(reference - 1740);
}

std::string MinuteBarLayout::middleLabel() const
{
    return clockTime::shortTime(reference - 840);
}

std::optional<std::vector<MinuteBarLayout::Rect>> MinuteBarLayout::changedArea(const MinuteBarLayout& before,
                                                                              const MinuteBarLayout& after)
{
    const auto sameSlots = [](const Bar& a, const Bar& b) { return a.start == b.start && a.slot == b.slot; };
    // The bar lists must match in length, start and slot before the loop below may index both with
    // the same i. When a new minute begins the starts no longer match, so the whole chart is
    // repainted.
    if (before.plotHeight != after.plotHeight || before.slotWidth != after.slotWidth ||
        before.barWidth != after.barWidth || !std::ranges::equal(before.bars, after.bars, sameSlots) ||
        before.leftLabel() != after.leftLabel() || before.middleLabel() != after.middleLabel())
        return std::nullopt;
    std::vector<Rect> changed;
    for (std::size_t i = 0; i < after.bars.size(); ++i) {
        const Bar& old = before.bars[i];
        const Bar& now = after.bars[i];
        if (old == now)
            continue;
        // The old rectangles are needed as well as the new: a bar that shrank leaves pixels above
        // it that must be cleared.
        for (const Bar* bar : {&old, &now}) {
            changed.push_back(bar->total);
            if (bar->subject)
                changed.push_back(*bar->subject);
        }
    }
    return changed;
}

std::string MinuteBarLayout::accessibilityLabel()
{
    return tr("CPU use over the last 30 minutes");
}

std::string MinuteBarLayout::accessibilityValue(const std::vector<Timeline::Minute>& bars)
{
    if (bars.empty())
        return tr("No data yet");
    return trf("Now %lld percent of the whole Mac", wholeNumber::truncated(bars.back().total));
}

} // namespace quorvel
