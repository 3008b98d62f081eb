#pragma once
// One answer of the Ask engine: the text people read, the safety badge of the program it is about, the
// sources it was taken from (one chip each), an optional history chart, and whether it is an answer from the
// machine's data at all. Plain values that cross threads freely; equality and hashing cover every field.

#include "QuorvelCore/History/HistoryQueryResults.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {

struct AskSource {
    struct Guide {
        std::string entryID;
        friend bool operator==(const Guide&, const Guide&) = default;
    };
    struct History {
        double from = 0;
        double to = 0;
        friend bool operator==(const History&, const History&) = default;
    };
    struct Now {
        friend bool operator==(const Now&, const Now&) = default;
    };
    // A guide entry (the chip leads to Apps), the history store over a span (History) or the live snapshot
    // (Overview).
    using Kind = std::variant<Guide, History, Now>;

    Kind kind;
    // The chip's text, already localized.
    std::string label;
    // The app bundle whose icon the chip shows.
    std::optional<std::string> bundlePath;

    // Chips are told apart by their label.
    const std::string& id() const { return label; }

    friend bool operator==(const AskSource&, const AskSource&) = default;
};

struct AskChart {
    struct Range {
        double from = 0;
        double to = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    std::string title;
    std::string peak;
    // Oldest first.
    std::vector<SeriesPoint> points;
    double from = 0;
    double to = 0;
    // A span to shade.
    std::optional<Range> highlight;

    friend bool operator==(const AskChart&, const AskChart&) = default;
};

struct AskAnswer {
    enum class Badge { safe, saveFirst, leaveRunning };

    std::optional<Badge> badge;
    // Already localized, sentences joined with single spaces.
    std::string text;
    std::vector<AskSource> sources;
    std::optional<AskChart> chart;
    // False for the help text and the answers that have no data behind them; only answers are reworded.
    bool isAnswer = true;

    // "Safe to quit", "Save first" or "Leave it running"; absent without a badge.
    std::optional<std::string> badgeLabel() const;

    friend bool operator==(const AskAnswer&, const AskAnswer&) = default;
};

} // namespace quorvel

template <> struct std::hash<quorvel::AskSource> {
    size_t operator()(const quorvel::AskSource& source) const noexcept;
};
template <> struct std::hash<quorvel::AskChart> {
    size_t operator()(const quorvel::AskChart& chart) const noexcept;
};
template <> struct std::hash<quorvel::AskAnswer> {
    size_t operator()(const quorvel::AskAnswer& answer) const noexcept;
};
