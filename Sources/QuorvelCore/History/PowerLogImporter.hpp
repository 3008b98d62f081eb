#pragma once
// The earlier days from a power log: a SQLite file in which the system records, interval by interval, how
// much CPU time and energy each app used. The reader opens it read-only and returns the intervals; the
// import turns the days before installation into history rows marked as imported (source 1).
//
// Linux keeps no such log. The reader opens a file of that shape from a configured path (the environment
// variable QUORVEL_POWERLOG, else the setting "powerlog.path") and otherwise reports it unreadable.

#include "QuorvelCore/Flags/FeatureFlags.hpp"
#include "QuorvelCore/Guide/ProcessGuide.hpp"
#include "QuorvelCore/History/AppRecord.hpp"
#include "QuorvelCore/History/Incident.hpp"
#include "QuorvelCore/History/MinuteSample.hpp"
#include "QuorvelCore/History/PowerLogFailure.hpp"
#include "QuorvelCore/History/PowerLogRow.hpp"
#include "QuorvelCore/Model/Hashing.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quorvel {

class HistoryStore;
class SettingsStore;

class PowerLogImporter {
public:
    using Row = PowerLogRow;
    using Failure = PowerLogFailure;
    // Role ("table", "time", "cpu", "bundle", "launchd", "end", "energy", "gpu", "ane") to the column used.
    using ColumnMapping = std::map<std::string, std::string>;
    // An installed app found by bundle identifier: its name and bundle path.
    using AppResolver =
        std::function<std::optional<std::pair<std::string, std::optional<std::string>>>(const std::string&)>;
    using LogSink = std::function<void(const std::string& line)>;

    struct ReadResult {
        std::vector<Row> rows;
        ColumnMapping mapping;
    };

    struct Outcome {
        long long rows = 0;
        long long minuteRows = 0;
        long long incidents = 0;
        double from = 0;
        double until = 0;
        ColumnMapping mapping;
        bool operator==(const Outcome&) const = default;
    };

    struct NeuralEngineUse {
        std::string id;
        std::string name;
        std::optional<std::string> bundlePath;
        bool isSystem = false;
        double joules = 0;
        double share = 0;
        bool operator==(const NeuralEngineUse&) const = default;
    };

    struct Prepared {
        std::vector<AppRecord> apps;
        std::vector<MinuteSample> minutes;
        std::vector<Incident> incidents;
    };

    // Where macOS keeps its log; never present on Linux.
    static constexpr const char* systemPath =
        "/private/var/db/powerlog/Library/BatteryLife/CurrentPowerlog.PLSQL";
    static constexpr const char* environmentVariable = "QUORVEL_POWERLOG";
    static constexpr const char* settingsKey = "powerlog.path";

    // The log to read: `environment` when set, else `setting`, else the system path.
    static std::string configuredPath(const std::optional<std::string>& environment,
                                      const std::optional<std::string>& setting);
    // The same from this process's environment and `settings`.
    static std::string defaultPath(const SettingsStore& settings);

    PowerLogImporter(std::shared_ptr<const ProcessGuide> guide, FeatureFlags& flags, AppResolver resolver,
                     LogSink log = {});

    // How far back the import reads: 4 days.
    double maxAge = 345600;

    // The rows starting at or after `since`, by start, and the columns used.
    std::variant<ReadResult, Failure> read(const std::string& path, double since) const;
    // The app a row belongs to.
    AppRecord identity(const Row& row) const;
    // A display name made from a bundle identifier alone: "com.maker.photo-booth" -> "Photo booth".
    static std::string readableName(const std::string& bundleID);
    // The name a row is shown under.
    std::string label(const Row& row, const AppRecord& app) const;
    // Neural Engine energy per app since `since`; absent when it cannot be told.
    std::optional<std::vector<NeuralEngineUse>> neuralEngineUse(const std::string& path, double since) const;

    // Imports the days before installation once per installation; later runs report the stored span.
    std::variant<Outcome, Failure> run(HistoryStore& store, const std::string& path, double installedAt,
                                       double now) const;
    // Power-log rows to history records; `cutoff` is the installation time.
    Prepared prepare(const std::vector<Row>& rows, double cutoff) const;
    // The busy episodes of one group of rows.
    static std::vector<Incident> incidents(const AppRecord& app, const std::string& label,
                                           std::vector<Row> rows);
    // An imported incident's title.
    static std::string title(const AppRecord& app, const std::string& label, long long minutes);

private:
    const GuideEntry* appleEntry(const std::string& processName) const;
    std::optional<GuideEntry> entryNamed(const std::string& processName) const;
    std::variant<Outcome, Failure> giveUp(HistoryStore& store, Failure failure) const;
    void logLine(const std::string& line) const;

    std::shared_ptr<const ProcessGuide> guide_;
    FeatureFlags& flags_;
    AppResolver resolver_;
    LogSink log_;
};

} // namespace quorvel

template <> struct std::hash<quorvel::PowerLogImporter::NeuralEngineUse> {
    std::size_t operator()(const quorvel::PowerLogImporter::NeuralEngineUse& u) const noexcept
    {
        return quorvel::hashing::values(u.id, u.name, u.bundlePath, u.isSystem, u.joules, u.share);
    }
};
