#pragma once
// The History screen's model: for a time range and a metric, the chart series of the whole machine and of one
// featured app, the top of the scale, up to four numbered incident pins, the apps that used the most CPU
// time, and two sentences that say what happened. Built in one call from the store's queries; keeps no state.

#include "QuorvelCore/History/AppRecord.hpp"
#include "QuorvelCore/History/HistoryQueryResults.hpp"
#include "QuorvelCore/History/Incident.hpp"
#include "QuorvelCore/Model/Hashing.hpp"
#include "QuorvelCore/Model/RawValue.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

class HistoryStore;

struct HistoryView {
    enum class Range { day, days4, days7, days30, year };

    // What is fixed per range: the span, the width of one chart point and the least distance between pins, in
    // seconds; the picker's title; and the phrase the screen's sentences use.
    struct RangeInfo {
        double seconds = 0;
        double bucket = 0;
        double pinSpacing = 0;
        std::string_view title;
        std::string_view phrase;
    };
    static const RangeInfo& info(Range range);
    // The phrase in the display language.
    static std::string phrase(Range range);

    struct Pin {
        // 1 to 4 in time order.
        int id = 0;
        Incident incident;
        double date = 0;
        double value = 0;
        bool operator==(const Pin&) const = default;
    };

    struct TopApp {
        AppRecord app;
        double cpuSeconds = 0;
        // Percent of all apps' energy in the window; absent when none was recorded (Linux has no per-process
        // energy reading).
        std::optional<double> energyShare;
        bool operator==(const TopApp&) const = default;
    };

    Range range = Range::day;
    HistoryMetric metric = HistoryMetric::cpu;
    double from = 0;
    double to = 0;
    // Only when the installation lies inside the window.
    std::optional<double> installedAt;
    bool hasImportedDays = false;
    std::vector<SeriesPoint> all;
    std::vector<SeriesPoint> app;
    std::optional<std::string> appName;
    double scaleTop = 0;
    std::vector<Pin> pins;
    std::vector<TopApp> topApps;
    std::string headline;
    std::string detail;

    bool isEmpty() const { return all.empty(); }
    bool operator==(const HistoryView&) const = default;

    // Never fails: whatever the store cannot read counts as empty or absent.
    static HistoryView build(const HistoryStore& store, Range range, HistoryMetric metric, double now,
                             int coreCount, std::uint64_t totalMemory);
    // 0 to 9 spelled out in the display language ("four"); any other value in digits.
    static std::string word(int number);
    // The headline and detail for the window's incidents and the ones picked for pins.
    static std::pair<std::string, std::string> sentences(const std::vector<Incident>& incidents,
                                                         const std::vector<Incident>& pinned, Range range,
                                                         bool hasImported, bool isEmpty);
    // The incidents that get pins: at most four, heaviest first and spread apart, returned in time order.
    static std::vector<Incident> pinned(const std::vector<Incident>& incidents, Range range);
};

template <> struct RawValues<HistoryView::Range> {
    static constexpr std::array<std::pair<HistoryView::Range, std::string_view>, 5> table{{
        {HistoryView::Range::day, "day"},
        {HistoryView::Range::days4, "days4"},
        {HistoryView::Range::days7, "days7"},
        {HistoryView::Range::days30, "days30"},
        {HistoryView::Range::year, "year"},
    }};
};

} // namespace quorvel

template <> struct std::hash<quorvel::HistoryView::Pin> {
    std::size_t operator()(const quorvel::HistoryView::Pin& p) const noexcept
    {
        return quorvel::hashing::values(p.id, p.incident, p.date, p.value);
    }
};

template <> struct std::hash<quorvel::HistoryView::TopApp> {
    std::size_t operator()(const quorvel::HistoryView::TopApp& t) const noexcept
    {
        return quorvel::hashing::values(t.app, t.cpuSeconds, t.energyShare);
    }
};
