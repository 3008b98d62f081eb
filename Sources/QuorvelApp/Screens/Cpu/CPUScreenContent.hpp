#pragma once
// What the CPU screen says, from the published snapshot and this machine: the header, the subtitle, the now
// card's split and load sentence, the cores card's bars and the rows of the busiest groups. Qt-free and
// recomputed on every publish; every share is of the whole machine, 0 to 100.

#include "QuorvelApp/Screens/PartScreens/PartHeaderContent.hpp"
#include "QuorvelCore/History/HistoryQueryResults.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Readers/MachineInfo.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quorvel::cpuScreen {

// The first group that is not the system itself: what titles and sentences may name.
const AppGroup* topApp(const std::vector<AppGroup>& apps);

// The efficiency cores are full while the performance cores are not and the load is more than twice the
// cores: background work is waiting.
bool backgroundQueue(const CPUSample& cpu, const MachineInfo& machine);

PartHeaderContent header(const Snapshot& snapshot, const MachineInfo& machine, bool hasData);

// "12 cores · 2 performance, 10 efficiency", or "8 cores".
std::string coresLine(const MachineInfo& machine);

struct NowShares {
    double apps = 0;
    double system = 0;
    double shortTasks = 0;
    bool operator==(const NowShares&) const = default;
};
NowShares nowShares(const Snapshot& snapshot);
// The short-lived tasks row shows from this share up.
inline constexpr double shortTasksRowFrom = 5;

// What the load average means on this machine.
std::string loadSentence(double load1, int coreCount);

// The bars of the cores card: the first group (all cores, or the performance cores when split) and the
// efficiency cores, each busiest first.
struct CoreBars {
    std::vector<double> first;
    std::vector<double> efficiency;
    bool split() const { return !efficiency.empty(); }
    bool operator==(const CoreBars&) const = default;
};
CoreBars coreBars(const std::vector<double>& perCore, const MachineInfo& machine);
std::string coresCaption(const CoreBars& bars, const MachineInfo& machine);
// A bar's filled height in a track `trackHeight` high: at least 8 points.
double coreBarHeight(double value, double trackHeight = 96);

// The rows of "Using the most": the first four groups in snapshot order, of any kind.
struct AppRow {
    const AppGroup* group = nullptr;
    std::string detail;
    std::string value;
};
std::vector<AppRow> usingTheMost(const std::vector<AppGroup>& apps);

// The second explainer: what load means against this machine's cores.
std::string loadExplainer(int coreCount);

// The chart's load key: the range, the history tick and the top app, so any of them changing reloads.
std::string loadKey(std::string_view range, int historyTick, const AppGroup* top);

// An app's CPU seconds per bucket as a share of the whole machine. Each bucket's seconds are divided by the
// time actually recorded in it (its recorded minutes × 60 × cores), not by the bucket's full length, so the
// newest, partly recorded bucket is not drawn far below the whole-machine line; at most 100. A bucket with no
// recorded minute falls back to its full length.
std::vector<SeriesPoint> featuredShares(const std::vector<SeriesPoint>& cpuSeconds,
                                        const std::vector<RecordedMinutes>& recorded, double bucket, int cores);

} // namespace quorvel::cpuScreen
