#pragma once
// The summary a new user sees of the days imported from the power log: a CPU curve in 30-minute points, up
// to two numbered markers on the heaviest episodes, and two or three findings in plain English. Built in one
// call from the store's queries; nothing when less than a day was imported.

#include "QuorvelCore/Clock/Calendar.hpp"
#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelCore/Model/Hashing.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class HistoryStore;

struct FirstLook {
    struct Point {
        double date = 0;
        // Share of the whole machine the recorded apps used in the bucket, 0 to 100.
        double cpuPercent = 0;
        bool operator==(const Point&) const = default;
    };

    struct Marker {
        // 1 or 2, in time order.
        int id = 0;
        double date = 0;
        double cpuPercent = 0;
        // Who was busy and when: "Mail on Tuesday evening".
        std::string caption;
        bool operator==(const Marker&) const = default;
    };

    struct Finding {
        enum class Status { normal, worthWatching };
        // "normal", "energy", "heavy" or "calm".
        std::string id;
        std::string title;
        std::string detail;
        Status status = Status::normal;
        std::optional<std::string> bundlePath;
        bool isMacOS = false;
        bool operator==(const Finding&) const = default;
    };

    double from = 0;
    double until = 0;
    std::vector<Point> points;
    std::vector<Marker> markers;
    std::vector<Finding> findings;

    // Whole days summarised, at least 1.
    int days() const;
    bool operator==(const FirstLook&) const = default;

    // `until` is the installation time; `clock` gives the current time for the store's window rule.
    static std::optional<FirstLook> build(const HistoryStore& store, double until, int coreCount,
                                          const Calendar& calendar,
                                          const Clock& clock = SystemClock::shared());
    // The weekday and part of the day in the calendar's time zone: "Tuesday evening".
    static std::string dayPart(double date, const Calendar& calendar);
};

} // namespace quorvel

template <> struct std::hash<quorvel::FirstLook::Point> {
    std::size_t operator()(const quorvel::FirstLook::Point& p) const noexcept
    {
        return quorvel::hashing::values(p.date, p.cpuPercent);
    }
};

template <> struct std::hash<quorvel::FirstLook::Marker> {
    std::size_t operator()(const quorvel::FirstLook::Marker& m) const noexcept
    {
        return quorvel::hashing::values(m.id, m.date, m.cpuPercent, m.caption);
    }
};

template <> struct std::hash<quorvel::FirstLook::Finding> {
    std::size_t operator()(const quorvel::FirstLook::Finding& f) const noexcept
    {
        return quorvel::hashing::values(f.id, f.title, f.detail, f.status, f.bundlePath, f.isMacOS);
    }
};
