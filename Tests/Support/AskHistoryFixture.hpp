#pragma once
// A history file like the one the app writes over a week: every minute of every app, the whole machine's
// minutes for the days recorded live, the days before installation as imported rows (app minutes only, as
// the power log gives them), and a few incidents. Generated rather than checked in, so its dates follow the
// `now` a test or benchmark picks. The one history generator of tests, benchmarks and the screenshot tool:
// the shape chooses the days, the number of apps and whether the device columns (network, battery, fans,
// power, graphics) are filled, and whether finished hours are rolled up for the ranges that read them.

#include "QuorvelCore/History/HistoryStore.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::testing {

struct AskHistoryShape {
    // Unix seconds; the last recorded minute is the one before it.
    double now = 0;
    // Local midnight of the day whose start "yesterday" means, and the one the live recording began on.
    double yesterday = 0;
    double installed = 0;
    int days = 7;
    // Apps beyond the three named ones get generic names and light use.
    int apps = 3;
    // The whole machine's network, battery, fan, power and graphics columns, with a daily rhythm: busy
    // downloads by day, on battery every afternoon, fans and power following the processor.
    bool deviceColumns = false;
    // Roll finished hours up (and prune by retention) after writing, as the app does every hour.
    bool rollUp = false;
};

// The device columns of one whole-machine minute; `minuteIndex` counts from the first generated minute.
inline void fillDeviceColumns(SystemMinute& machine, bool day, std::int64_t minuteIndex, double yesterday)
{
    machine.netIn = day ? 3'000'000 + (minuteIndex % 7) * 400'000 : 120'000;
    machine.netOut = day ? 400'000 + (minuteIndex % 5) * 50'000 : 30'000;
    // Unplugged from 13:00 to 17:00, draining about 0.3 % a minute, charging back afterwards.
    const double hour = std::fmod(std::fmod(double(machine.t) - yesterday, 86400) + 86400, 86400) / 3600;
    machine.onBattery = hour >= 13 && hour < 17;
    if (machine.onBattery)
        machine.battery = 100 - (hour - 13) * 18;
    else
        machine.battery = hour >= 17 ? std::min(100.0, 28 + (hour - 17) * 30) : 100.0;
    machine.fanMax = day ? 2400 + static_cast<int>(minuteIndex % 11) * 60 : 1200;
    machine.powerW = day ? 14.5 + double(minuteIndex % 9) : 4.2;
    machine.gpu = day ? 12 + double(minuteIndex % 13) : 1;
    machine.tempMax = machine.tempCPU;
}

// The named apps: a busy browser by day, a mail app that is never idle, a music player that hardly works.
inline std::vector<AppRecord> askFixtureApps(int count)
{
    std::vector<AppRecord> apps{
        {"com.apple.Safari", "Safari", "app", "/Applications/Safari.app"},
        {"com.apple.mail", "Mail", "app", "/Applications/Mail.app"},
        {"com.apple.Music", "Music", "app", "/Applications/Music.app"},
    };
    for (int i = 3; i < count; ++i) {
        std::string name = "App " + std::to_string(i);
        apps.push_back({"app.example." + std::to_string(i), name, "app", "/Applications/" + name + ".app"});
    }
    apps.resize(static_cast<size_t>(std::max(count, 0)));
    return apps;
}

inline bool isDaytime(double t, double yesterday)
{
    double hour = std::fmod(std::fmod(t - yesterday, 86400) + 86400, 86400) / 3600;
    return hour >= 8 && hour < 22;
}

inline Incident askFixtureIncident(double start, std::optional<double> end, int state, std::string title,
                                   std::optional<std::string> appKey = std::nullopt)
{
    Incident incident;
    incident.start = start;
    incident.end = end;
    incident.rule = state > 0 ? "cpuCulprit" : "normalBusy";
    incident.state = state;
    incident.title = std::move(title);
    incident.appKey = std::move(appKey);
    return incident;
}

// The incidents: yesterday's indexing (normal) and Safari's busy spell, a backup last night, and Mail busy
// since this morning (still open).
inline std::vector<Incident> askFixtureIncidents(const AskHistoryShape& shape)
{
    const double y = shape.yesterday;
    return {
        askFixtureIncident(y + 14 * 3600 + 300, y + 14 * 3600 + 2400, 0, "Spotlight was indexing files"),
        askFixtureIncident(y + 15 * 3600 + 600, y + 15 * 3600 + 1800, 2, "Safari used a lot of the processor",
                           "com.apple.Safari"),
        askFixtureIncident(y + 23 * 3600, y + 23 * 3600 + 1200, 0, "Backups ran"),
        askFixtureIncident(y + 86400 + 10 * 3600, std::nullopt, 1, "Mail kept the processor busy",
                           "com.apple.mail"),
    };
}

// Writes the week into `store` in one transaction; false when the store refused it.
inline bool writeAskHistory(HistoryStore& store, const AskHistoryShape& shape)
{
    std::vector<AppRecord> apps = askFixtureApps(shape.apps);
    std::vector<MinuteSample> minutes;
    std::vector<SystemMinute> system;
    const std::int64_t last = static_cast<std::int64_t>(shape.now) / 60 * 60 - 60;
    const std::int64_t first = last - static_cast<std::int64_t>(shape.days) * 86400 + 60;
    minutes.reserve(static_cast<size_t>((last - first) / 60 + 1) * apps.size());
    for (std::int64_t t = first; t <= last; t += 60) {
        const bool day = isDaytime(double(t), shape.yesterday);
        const bool imported = double(t) < shape.installed;
        const std::int64_t minuteIndex = (t - first) / 60;
        for (size_t i = 0; i < apps.size(); ++i) {
            MinuteSample sample;
            sample.appKey = apps[i].key;
            sample.t = t;
            sample.source = imported ? 1 : 0;
            switch (i) {
            case 0: // 30% of a core by day, 1 s a minute at night
                sample.cpuNS = day ? 18'000'000'000 : 1'000'000'000;
                sample.energyMJ = day ? 9000 : 500;
                break;
            case 1: // 0.2% of a core
                sample.cpuNS = 120'000'000;
                sample.energyMJ = 1500;
                break;
            case 2: // 0.6 s an hour
                sample.cpuNS = 10'000'000;
                sample.energyMJ = 0;
                break;
            default: // a little work every fifth minute
                sample.cpuNS = minuteIndex % 5 == 0 ? 300'000'000 : 20'000'000;
                sample.energyMJ = 100;
                break;
            }
            minutes.push_back(sample);
        }
        if (imported)
            continue;
        SystemMinute machine;
        machine.t = t;
        machine.cpu = day ? 20 : 5;
        machine.memUsed = 12'000'000'000;
        // One minute in ten under some pressure, one in a hundred badly short.
        machine.pressure = minuteIndex % 100 == 0 ? 2 : minuteIndex % 10 == 0 ? 1 : 0;
        machine.tempCPU = day ? 55 : 45;
        if (shape.deviceColumns)
            fillDeviceColumns(machine, day, minuteIndex, shape.yesterday);
        system.push_back(machine);
    }
    // The chip's hottest minute: yesterday during Safari's busy spell.
    for (SystemMinute& machine : system)
        if (double(machine.t) == shape.yesterday + 15 * 3600 + 1200) {
            machine.tempCPU = 71.6;
            if (machine.tempMax)
                machine.tempMax = 71.6;
            machine.cpu = 85;
        }
    if (store.write(apps, minutes, askFixtureIncidents(shape), system, shape.installed))
        return false;
    return !shape.rollUp || !store.rollUp(shape.now);
}

// The week as a history file at `path`, closed again so that it can be opened read-only as the companion
// tool and the Ask engine's host open it.
inline bool writeAskHistoryFile(const std::string& path, const AskHistoryShape& shape)
{
    db::DatabaseError error;
    std::unique_ptr<HistoryStore> store = HistoryStore::open(path, error);
    return store && writeAskHistory(*store, shape);
}

} // namespace quorvel::testing
