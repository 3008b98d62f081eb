#pragma once
// What the four widget views show, as plain values: texts, bar scales and the chart's bar geometry. The
// painting (app previews, widget host) draws these and decides nothing of its own.

#include "QuorvelWidgetShared/WidgetSnapshot.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::WidgetLayout {

// Whole numbers with halves away from zero.
long long rounded(double value);

// The health badge: its symbol over a circle in the state's colour.
enum class DotColor { green, orange, red };
DotColor dotColor(long long state);
std::string_view dotSymbol(long long state);
// The symbol's size inside a dot of `size`.
double dotSymbolSize(double size);

// The widget shows its content for a snapshot that is there and not older than ten minutes; otherwise the
// "isn't open" notice.
bool showsContent(const std::optional<WidgetSnapshot>& snapshot, double now);
struct Notice {
    std::string symbol;
    std::string title;
    std::string text;
};
// Once a snapshot is older than the widgets' own refresh (the app quit or stopped writing), the content says
// when its numbers are from: "Numbers from 14:05"; none while the snapshot is newer.
inline constexpr double ageShownAfter = 300;
std::optional<std::string> ageText(const WidgetSnapshot& snapshot, double now, std::string_view timeZone);
Notice notOpenNotice();
Notice noBatteriesNotice();

// Status widget: the whole-machine CPU as "62%".
std::string cpuText(double percent);

// Busiest apps: bars are drawn against the busiest app of the whole list, and never against less than 25 %.
double topAppsScale(const std::vector<WidgetSnapshot::App>& apps);
// The blue part of a bar `barWidth` wide: capped at the bar, never under 4.
double topAppsFill(double barWidth, double percent, double scale);
// "<1%" under one percent, else the rounded percent.
std::string appPercentText(double percent);
inline constexpr size_t topAppRows = 3;
// The icon file of an app in `folder`: its name taken as one path component. A name that would reach out
// of the folder ("..", a slash, nothing) gives none, and the row shows the generic symbol.
std::optional<std::filesystem::path> iconPath(const std::optional<std::filesystem::path>& folder,
                                              const std::optional<std::string>& iconFile);

// Today: the chart's scale (largest hour, at least 25) and its 24 bars in a plot of `width` × `height`.
double chartScale(const std::vector<std::optional<double>>& cpuByHour);
struct ChartBar {
    enum class Fill { track, blue, faint };
    double x = 0;
    double width = 0;
    double height = 0;
    Fill fill = Fill::track;
    bool operator==(const ChartBar&) const = default;
};
std::vector<ChartBar> chartBars(const std::vector<std::optional<double>>& cpuByHour, double width, double height);
// "Peak 37% at 14:00" of the finished hours in `timeZone`; none without a positive one.
std::optional<std::string> peakText(const WidgetSnapshot& snapshot, std::string_view timeZone);
struct Tile {
    std::string label;
    std::string value;
    bool operator==(const Tile&) const = default;
};
// Up to three tiles: CPU and GPU temperatures and the fans, each only when known.
std::vector<Tile> todayTiles(const WidgetSnapshot& snapshot);
std::string fanText(double rpm);

// Batteries: at most four, in one column for one battery, else two.
std::vector<WidgetSnapshot::Battery> shownBatteries(const std::vector<WidgetSnapshot::Battery>& batteries);
int batteryColumns(size_t shown);
bool isLow(long long percent);
std::string_view batterySymbol(WidgetSnapshot::Battery::Kind kind);
std::string batteryPercentText(long long percent);
std::string batteryAccessibleLabel(const WidgetSnapshot::Battery& battery);

} // namespace quorvel::WidgetLayout
