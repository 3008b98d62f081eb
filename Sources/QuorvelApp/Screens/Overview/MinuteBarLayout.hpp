#pragma once
// Geometry of the minute bar chart: thirty slotCount, the newest minute always in the rightmost one, a grey bar
// for the whole machine and a blue bar in front of it for the subject's share, standing on a baseline 20
// above the bottom edge, with the 50 % line halfway up.

#include "QuorvelCore/Sampling/Timeline.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct MinuteBarLayout {
    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        friend bool operator==(const Rect&, const Rect&) = default;
    };
    struct Bar {
        double start = 0;
        int slot = 0;
        Rect total;
        std::optional<Rect> subject;
        friend bool operator==(const Bar&, const Bar&) = default;
    };

    static constexpr int slotCount = 30;
    static constexpr double labelBand = 20;
    static constexpr double barFraction = 0.6;
    static constexpr double stub = 2;
    static constexpr double subjectThreshold = 1;
    static constexpr double cornerRadius = 2;
    // Top of the time labels, below the baseline.
    static constexpr double labelGap = 6;

    double plotHeight = 0;
    double slotWidth = 0;
    double barWidth = 0;
    std::vector<Bar> bars;
    // The moment the "Now" label stands for: the last bar's start, else the time of drawing.
    double reference = 0;

    // `bars` oldest first; only the last thirty are laid out.
    static MinuteBarLayout make(const std::vector<Timeline::Minute>& bars, const std::optional<std::string>& subjectID,
                                double width, double height, double now);

    // The two clock times at the left and the middle of the label row (29 and 14 minutes before the reference).
    std::string leftLabel() const;
    std::string middleLabel() const;

    // What differs between two layouts of the same chart: the old and new rectangles of the bars that changed
    // while everything else stands still (the newest minute growing through its minute), or nothing when the
    // slots, sizes or time labels differ and the whole chart changes.
    static std::optional<std::vector<Rect>> changedArea(const MinuteBarLayout& before, const MinuteBarLayout& after);

    static std::string accessibilityLabel();
    // "Now 42 percent of the whole Mac", or "No data yet" without bars.
    static std::string accessibilityValue(const std::vector<Timeline::Minute>& bars);
};

} // namespace quorvel
