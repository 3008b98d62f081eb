#pragma once
// The plain-text report a person pastes into a message or a support request: a title block, then up to five
// sections (SUMMARY, RIGHT NOW, LAST N DAYS, STARTUP ITEMS, HARDWARE), and three personal lines that stay
// out unless the user turns them on. It reads nothing but its arguments and the display language.

#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/History/Incident.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Readers/MachineInfo.hpp"
#include "QuorvelCore/Startup/StartupItem.hpp"
#include "QuorvelCore/Verdict/Verdict.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class ReportBuilder {
public:
    struct Options {
        bool summary = true;
        bool rightNow = true;
        bool lastDays = true;
        bool startupItems = true;
        bool hardware = true;
        bool macName = false;
        bool wifiName = false;
        bool serialNumber = false;

        static Options summaryOnly() { return {true, false, false, false, false, false, false, false}; }
        friend bool operator==(const Options&, const Options&) = default;
    };

    struct Personal {
        std::optional<std::string> macName;
        std::optional<std::string> wifiName;
        std::optional<std::string> serialNumber;
    };

    struct TopApp {
        std::string name;
        double cpuHours = 0;
        bool operator==(const TopApp&) const = default;
    };

    // The history part, gathered beforehand.
    struct Past {
        int days = 4;
        long long tightMemoryMinutes = 0;
        std::optional<double> hottest;
        std::vector<Incident> incidents;
        std::vector<TopApp> topApps;

        // The last `days` days before `now`: tight-memory minutes, the hottest hour, the three longest
        // incidents and the five apps with the most CPU time.
        static Past read(const HistoryStore& store, int days, double now);
    };

    // `localization` is the display language ("en", "de", "en-GB"); the user's by default.
    explicit ReportBuilder(std::string localization = defaultLocalization());

    // The report's lines joined by line feeds, without one after the last. `timeZone` names the zone dates
    // are written in.
    std::string build(const Options& options, const MachineInfo& machine, const std::string& osVersion,
                      const Snapshot& snapshot, const Verdict& verdict, const std::optional<Past>& past,
                      const std::optional<std::vector<StartupItem>>& startup, const Personal& personal,
                      double now, const std::string& timeZone) const;

    static std::string defaultLocalization();

private:
    std::string date(double unixSeconds, const std::string& timeZone) const;
    std::string shortDate(double unixSeconds, const std::string& timeZone) const;
    void rightNow(std::vector<std::string>& lines, const MachineInfo& machine,
                  const Snapshot& snapshot) const;
    void lastDays(std::vector<std::string>& lines, const std::optional<Past>& past,
                  const std::string& timeZone) const;
    void startupItems(std::vector<std::string>& lines,
                      const std::optional<std::vector<StartupItem>>& startup) const;
    void hardware(std::vector<std::string>& lines, const MachineInfo& machine,
                  const Snapshot& snapshot) const;

    std::string localization_;
};

} // namespace quorvel
