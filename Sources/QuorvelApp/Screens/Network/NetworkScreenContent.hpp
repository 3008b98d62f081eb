#pragma once
// What the Network screen says: whether the connection is busy, which apps move data now, the header's
// sentences, the chart's scale, the readings' two parts and the open ports grouped by process. Qt-free;
// recomputed on every publish.

#include "QuorvelApp/Screens/PartScreens/PartHeaderContent.hpp"
#include "QuorvelCore/History/HistoryQueryResults.hpp"
#include "QuorvelCore/Model/RawValue.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

// The screen's own chart ranges, in picker order.
enum class NetworkRange { halfHour, day, week };

template <> struct RawValues<NetworkRange> {
    static constexpr std::array<std::pair<NetworkRange, std::string_view>, 3> table{{
        {NetworkRange::halfHour, "halfHour"},
        {NetworkRange::day, "day"},
        {NetworkRange::week, "week"},
    }};
};

namespace networkScreen {

inline constexpr double busyFrom = 500000;
inline constexpr double talkerFrom = 500;
inline constexpr double boldFrom = 500000;
inline constexpr std::size_t listedTalkers = 6;
inline constexpr std::size_t listedPortGroups = 5;
inline constexpr std::size_t listedPorts = 3;
inline constexpr double weekSeconds = 604800;

std::string title(NetworkRange range);
double span(NetworkRange range);
double bucket(NetworkRange range);

// max(in, out) of at least 500,000 bytes per second; false without a network sample.
bool busy(const std::optional<NetworkSample>& network);
// A group's download plus upload, each 0 when absent.
double traffic(const AppGroup& group);
// Groups of every kind moving at least 500 bytes per second, most first; equal sums keep snapshot order.
std::vector<const AppGroup*> talkers(const std::vector<AppGroup>& apps);

PartHeaderContent header(const Snapshot& snapshot, bool hasData);

// The top of the chart's scale for the loaded series: a step of the ladder above 1.1 × the peak.
double scaleTop(const std::vector<SeriesPoint>& down, const std::vector<SeriesPoint>& up);

// A reading's big number and its unit ("2.4", "MB/s"); an en dash over "KB/s" without a value.
std::pair<std::string, std::string> readingParts(std::optional<double> bytesPerSecond);
// A day's or a week's bytes; an en dash for 0 or less.
std::string totalText(double bytes);

// The by-app list's sentence when no app moves data.
std::string noTalkersText(const std::vector<AppGroup>& apps);
// The open-ports list's sentence when no port is open to the network.
std::string noOpenPortsText(const Snapshot& snapshot);
// The note counting ports open only to this computer; empty for none.
std::string loopbackNote(const std::vector<ListeningPort>& ports);

struct PortGroup {
    std::int32_t pid = 0;
    std::string name;
    std::optional<std::string> folder;
    std::vector<int> ports;
    friend bool operator==(const PortGroup&, const PortGroup&) = default;
};
// Ports open to the network by process, in the order each process's first port appears.
std::vector<PortGroup> grouped(const std::vector<ListeningPort>& ports);

struct PortRow {
    std::string title;
    std::string subtitle;
    std::string portList;
    // The owning app's bundle path, for its icon; none unless the owner is an app.
    std::optional<std::string> iconPath;
};
// `home` is the user's home folder, without a trailing slash.
PortRow portRow(const PortGroup& group, const Snapshot& snapshot, const std::string& home);
// "22, 80, 443…"
std::string portList(const std::vector<int>& ports);

} // namespace networkScreen
} // namespace quorvel
