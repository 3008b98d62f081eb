#pragma once
// What the Graphics screen says: the groups using the graphics chip (scaled so together they never exceed the
// whole chip), the part no listed app is credited with, the subtitle, header, Neural Engine caption and the
// second line of each 24-hour entry. Qt-free; recomputed on every publish.

#include "QuorvelApp/Screens/PartScreens/PartHeaderContent.hpp"
#include "QuorvelCore/History/PowerLogImporter.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"
#include "QuorvelCore/Model/GPUSample.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::graphicsScreen {

// A group with its share of the whole graphics chip as shown.
struct User {
    const AppGroup* group = nullptr;
    double percent = 0;
};
// Groups at 0.5 or more, busiest first (equal shares in snapshot order), scaled down to the whole chip's
// reading when together they read more.
std::vector<User> users(const std::vector<AppGroup>& apps, const std::optional<GPUSample>& gpu);
// The chip's work no listed group is credited with; 0 without a reading.
double unassigned(const std::vector<User>& users, const std::optional<GPUSample>& gpu);

inline constexpr std::size_t listedUsers = 5;
inline constexpr double everythingElseFrom = 1;

// The chip's name, its cores and the Neural Engine, as far as they are known: "Intel UHD Graphics 620";
// "No graphics chip reports its use" when nothing is.
std::string subtitle(const std::optional<std::string>& chipName, std::optional<int> gpuCores, bool hasNeuralEngine);

// The Neural Engine state the header and the card read.
struct NeuralState {
    bool hasNeuralEngine = false;
    // The groups that hold it open right now, in snapshot order.
    std::vector<const AppGroup*> users;
    bool checked = false;
    // The 24-hour list, kept entries only; absent while not loaded or when the power log gave nothing.
    std::optional<std::vector<PowerLogImporter::NeuralEngineUse>> day;
};

PartHeaderContent header(const std::vector<AppGroup>& apps, const std::optional<GPUSample>& gpu,
                         const NeuralState& neural);

// "Used by 3 apps in the last 24 hours", "Open in 1 app", …
std::string neuralCaption(const NeuralState& neural);
// "Using it now", "Part of macOS", or no second line.
std::optional<std::string> detailFor(const PowerLogImporter::NeuralEngineUse& entry, const NeuralState& neural);

// The 24-hour entries worth a row: a share of at least 0.005, at most five, in the order given.
std::vector<PowerLogImporter::NeuralEngineUse> keptDay(std::vector<PowerLogImporter::NeuralEngineUse> entries);

// The groups holding the Neural Engine open: those with a process among `pids`, each once, in snapshot order.
std::vector<const AppGroup*> groupsHolding(const std::vector<AppGroup>& apps, const std::vector<std::int32_t>& pids);

// "Share of the 18% in use".
std::string byAppCaption(double gpuPercent);
// A row's meter: its share against the first row's.
double meterValue(double percent, double firstPercent);
// A value under 1 with one decimal place, from 1 up whole.
std::string percentText(double percent);

} // namespace quorvel::graphicsScreen
