#pragma once
// What the Storage screen says: the header's ladder of how full the startup disk is, the disk's categories for
// the bar and the legend, the apps writing now, the written-per-day columns, the cached size of the system's
// files and the apps, and the texts of the Disks list and its eject flow. Qt-free; recomputed on every publish.

#include "QuorvelApp/Screens/PartScreens/PartHeaderContent.hpp"
#include "QuorvelCore/History/HistoryQueryResults.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"
#include "QuorvelCore/Storage/StorageBreakdown.hpp"
#include "QuorvelCore/Storage/VolumeInfo.hpp"
#include "QuorvelShared/Json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::storageScreen {

inline constexpr double writerFrom = 50'000;
inline constexpr double namedWriterFrom = 5'000'000;
inline constexpr std::size_t listedWriters = 3;
inline constexpr std::uint64_t clearableShownAbove = 500'000'000;
inline constexpr double dayValueFrom = 100'000'000;
inline constexpr double cacheFor = 86'400;
inline constexpr double barTop = 70;
inline constexpr double barFloor = 3;

// The settings keys of the measured sizes and when they were measured (seconds since 1970).
inline constexpr const char* appsBytesKey = "storage.appsBytes";
inline constexpr const char* systemBytesKey = "storage.systemBytes";
inline constexpr const char* appsAtKey = "storage.appsAt";

// The first startup volume of the list; none when there is none.
const VolumeInfo* startup(const std::vector<VolumeInfo>& volumes);
// "Debian GNU/Linux 12 (bookworm) · 270.6 GB"; "Reading your disks…" without a startup volume.
std::string subtitle(const VolumeInfo* startup);

// Groups of every kind writing at least 50,000 bytes per second, fastest first; equal rates keep their order.
std::vector<const AppGroup*> topWriters(const std::vector<AppGroup>& apps);

PartHeaderContent header(const Snapshot& snapshot);

// "X used of Y" under the volume's name, used as df counts it (the root reserve is not used); none without a
// disk sample.
std::optional<std::string> usedLine(const std::optional<DiskSample>& disk);

enum class CategoryColour { system, apps, files, clearable, reserved, free, used };
struct Category {
    std::string name;
    std::uint64_t bytes = 0;
    CategoryColour colour = CategoryColour::used;
    std::string text;
    friend bool operator==(const Category&, const Category&) = default;
};
// The bar's segments and the legend: the breakdown's parts, else "Used" and "Free" of the disk sample, else
// nothing; the root reserve, where the file system keeps one, between the used parts and Free. Free never
// counts the clearable bytes twice.
std::vector<Category> categories(const std::optional<StorageBreakdown>& breakdown,
                                 const std::optional<DiskSample>& disk);

// "1.2 GB written today" from the last day; none without days.
std::optional<std::string> writtenCaption(const std::vector<DayBytes>& written);
struct DayColumn {
    // The value over the bar: empty under 100 MB.
    std::string value;
    double barHeight = barFloor;
    bool isToday = false;
    double day = 0;
    double bytes = 0;
};
std::vector<DayColumn> dayColumns(const std::vector<DayBytes>& written);

// The measured sizes as the settings keep them. A stored figure is used only when it is a whole-number-able
// count in [0, 2^63); anything else reads as absent, so it is measured again.
struct SizeCache {
    std::optional<std::uint64_t> apps;
    std::optional<std::uint64_t> system;
    double measuredAt = 0;
    // Both figures are usable.
    bool isPresent() const { return apps.has_value() && system.has_value(); }
};
std::optional<std::uint64_t> cachedBytes(const std::optional<json::Value>& stored);
SizeCache readCache(const std::optional<json::Value>& apps, const std::optional<json::Value>& system,
                    const std::optional<json::Value>& measuredAt);
// Absent, or more than a day old.
bool needsMeasuring(const SizeCache& cache, double now);

// --- The Disks list and its eject flow ---

// "Built in · 81.7 GB free of 270.6 GB".
std::string volumeDescription(const VolumeInfo& volume);
// The app groups (kind app) that have a process among `pids`, in the snapshot's order.
std::vector<AppGroup> holderGroups(const std::vector<AppGroup>& apps, const std::vector<std::int32_t>& pids);
// "Can't eject: Preview has files open" and its two- and many-holder forms; empty for no holders.
std::string holdersWarning(const std::vector<std::string>& names);
// "Quit Preview and Eject", "Quit Both and Eject", "Quit Them and Eject".
std::string quitAndEjectTitle(const std::vector<std::string>& names);
struct Confirmation {
    std::string title;
    std::string text;
    std::string button;
};
Confirmation quitConfirmation(const std::vector<std::string>& names, const std::string& volumeName);

} // namespace quorvel::storageScreen
