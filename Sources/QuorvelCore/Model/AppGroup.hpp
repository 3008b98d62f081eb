#pragma once
// One row of the apps list: an app, a named subsystem, the catch-all row for the system's own work, or a
// stray executable, with its member processes and their summed use.
//
// Group ids: the bundle identifier; "app:" + bundle path; "macos." + subsystem name; "macos" for the
// catch-all row; "exe:" + executable path (the process name when the path is empty). Two copies of one app
// running from two folders share an id, so the id alone does not single out a row within one pass.

#include "QuorvelCore/Model/ProcessSample.hpp"
#include "QuorvelCore/Model/RawValue.hpp"
#include "QuorvelCore/Model/SafeVerdict.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct AppGroup {
    enum class Kind {
        app,       // an application bundle
        macOS,     // the single catch-all row for the system's own work
        subsystem, // a named system subsystem shown as its own row
        unknown,   // a stray executable that belongs to no app
    };

    std::string id;
    std::string name;
    Kind kind = Kind::unknown;
    std::optional<std::string> bundlePath;
    std::optional<std::string> bundleID;
    std::optional<std::string> caption;
    std::vector<ProcessSample> processes;
    // The process to quit when the app is quit.
    std::optional<std::int32_t> mainPID;
    // The sums below are filled by the grouper from `processes`; this record only stores them.
    double cpuShare = 0;
    double cpuOfOneCore = 0;
    std::uint64_t memory = 0;
    bool memoryIsApproximate = false;
    std::optional<double> watts;
    std::optional<double> gpuPercent;
    double diskWriteBps = 0;
    std::optional<double> netInBps;
    std::optional<double> netOutBps;
    std::string doing;
    bool isIdle = false;
    SafeVerdict safe;

    // The system's own work: its catch-all row or one of its subsystems' rows, never an app a person opened.
    bool isSystemRow() const { return kind == Kind::macOS || kind == Kind::subsystem; }

    friend bool operator==(const AppGroup&, const AppGroup&) = default;
};

template <> struct RawValues<AppGroup::Kind> {
    static constexpr std::array<std::pair<AppGroup::Kind, std::string_view>, 4> table{{
        {AppGroup::Kind::app, "app"},
        {AppGroup::Kind::macOS, "macOS"},
        {AppGroup::Kind::subsystem, "subsystem"},
        {AppGroup::Kind::unknown, "unknown"},
    }};
};

} // namespace quorvel
