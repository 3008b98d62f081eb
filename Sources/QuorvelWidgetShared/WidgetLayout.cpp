/*
 * Turns a WidgetSnapshot into the texts, colours, symbols and bar sizes the widget views draw. The
 * functions keep no state: time, time zone and sizes come in as arguments. showsContent picks
 * between the content and notOpenNotice, and ageText adds a line once the content is getting old.
 * The bar functions work in pairs, a scale taken from the whole list first and each bar measured
 * against it, with a shared floor. Numbers shown as whole ones mostly go through rounded, so a
 * value that isn't finite can't reach the integer conversion there.
 */
#include "QuorvelWidgetShared/WidgetLayout.hpp"

#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvel::WidgetLayout {
namespace {

// The floor of both bar scales, in percent. Without it a quiet machine whose busiest app uses 2%
// would show a full bar.
constexpr double leastScale = 25;

std::string printed(const char* format, double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

// NaN and infinity give 0, since llround has no defined result for them.
long long rounded(double value)
{
    return std::isfinite(value) ? std::llround(value) : 0;
}

DotColor dotColor(long long state)
{
    if (state >= 2)
        return DotColor::red;
    return state == 1 ? DotColor::orange : DotColor::green;
}

std::string_view dotSymbol(long long state)
{
    return state == 0 ? "checkmark" : "exclamationmark";
}

double dotSymbolSize(double size)
{
    return size * 0.44;
}

bool showsContent(const std::optional<WidgetSnapshot>& snapshot, double now)
{
    return snapshot && !snapshot->isStale(now);
}

// With showsContent this leaves a window: past 300 seconds the age is shown, past 600 the notice
// replaces the content.
std::optional<std::string> ageText(const WidgetSnapshot& snapshot, double now, std::string_view timeZone)
{
    // Written as a negated "greater than" so that a NaN time also gives no text.
    if (!(now - snapshot.at > ageShownAfter))
        return std::nullopt;
    return trf("Numbers from %@",
               DateText::formattedFromSkeleton(snapshot.at, "jmm", Format::locale().identifier, timeZone));
}

Notice notOpenNotice()
{
    return {"moon.zzz", tr("Quorvel isn't open"), tr("Open it and this fills in.")};
}

Notice noBatteriesNotice()
{
    return {"battery.0percent", tr("No batteries"), tr("This Mac has none, and no device reports one.")};
}

std::string cpuText(double percent)
{
    return std::to_string(rounded(percent)) + "%";
}

double topAppsScale(const std::vector<WidgetSnapshot::App>& apps)
{
    double largest = 0;
    for (const WidgetSnapshot::App& app : apps)
        largest = std::max(largest, app.percent);
    return std::max(largest, leastScale);
}

// With a bar of 100 and a scale of 25, 6% fills 24, 50% is capped at 100 and 0% still shows 4. The
// minimum is applied last, so it wins even over a narrower bar.
double topAppsFill(double barWidth, double percent, double scale)
{
    const double share = scale > 0 ? barWidth * percent / scale : 0;
    return std::max(std::min(std::isfinite(share) ? share : 0, barWidth), 4.0);
}

std::string appPercentText(double percent)
{
    // Tested before rounding: 0.7 would otherwise round up to "1%".
    if (percent < 1)
        return tr("<1%");
    return trf("%lld%%", rounded(percent));
}

std::optional<std::filesystem::path> iconPath(const std::optional<std::filesystem::path>& folder,
                                              const std::optional<std::string>& iconFile)
{
    // Checked before the join, because joining an absolute path would replace the folder
    // altogether. A NUL would end the name early in C file calls.
    if (!folder || !iconFile || iconFile->empty() || *iconFile == "." || *iconFile == ".." ||
        iconFile->find('/') != std::string::npos || iconFile->find('\0') != std::string::npos)
        return std::nullopt;
    return *folder / *iconFile;
}

double chartScale(const std::vector<std::optional<double>>& cpuByHour)
{
    double largest = 0;
    for (const std::optional<double>& hour : cpuByHour)
        if (hour)
            largest = std::max(largest, *hour);
    return std::max(largest, leastScale);
}

std::vector<ChartBar> chartBars(const std::vector<std::optional<double>>& cpuByHour, double width, double height)
{
    const double scale = chartScale(cpuByHour);
    const double slot = width / 24;
    std::vector<ChartBar> bars;
    bars.reserve(24);
    for (size_t h = 0; h < 24; ++h) {
        const std::optional<double> value = h < cpuByHour.size() ? cpuByHour[h] : std::nullopt;
        ChartBar bar;
        // Margins of 0.19 on both sides and a bar of 0.62 fill one slot: at width 240 a slot is
        // 10, the bar 6.2 wide, and hour 2 starts at 21.9.
        bar.width = std::max(slot * 0.62, 2.0);
        bar.x = slot * 0.19 + static_cast<double>(h) * slot;
        // For a height of 102 and a scale of 50, 25% gives 50. Absent and zero hours both get the
        // minimum of 2 and differ by their fill.
        bar.height = std::max((height - 2) * value.value_or(0) / scale, 2.0);
        if (!value)
            bar.fill = ChartBar::Fill::track;
        else
            bar.fill = *value >= 0.4 * scale ? ChartBar::Fill::blue : ChartBar::Fill::faint;
        bars.push_back(bar);
    }
    return bars;
}

std::optional<std::string> peakText(const WidgetSnapshot& snapshot, std::string_view timeZone)
{
    // The open hour is that of the snapshot, not of the present. If the local time can't be worked
    // out, no hour is left out.
    std::optional<int> openHour;
    if (std::optional<DateText::LocalTime> taken = DateText::localTime(snapshot.at, timeZone))
        openHour = taken->hour;
    const std::optional<WidgetSnapshot::Peak> peak = snapshot.peak(openHour);
    if (!peak)
        return std::nullopt;
    char hour[8];
    std::snprintf(hour, sizeof hour, "%02d:00", peak->hour);
    return trf("Peak %lld%% at %@", rounded(peak->percent), std::string(hour));
}

std::string fanText(double rpm)
{
    // The negated test also sends NaN and negative speeds to "Off".
    if (!(rpm >= 1))
        return tr("Off");
    if (rpm >= 1000)
        return printed("%.1fk", rpm / 1000);
    // Cut, not rounded, so 999.6 reads "999" and four digits never appear below the "k" form; 2340
    // reads "2.3k".
    return std::to_string(static_cast<long long>(std::trunc(rpm)));
}

std::vector<Tile> todayTiles(const WidgetSnapshot& snapshot)
{
    std::vector<Tile> tiles;
    if (snapshot.cpuCelsius)
        tiles.push_back({"CPU", std::to_string(rounded(*snapshot.cpuCelsius)) + "\u00B0"});
    if (snapshot.gpuCelsius)
        tiles.push_back({"GPU", std::to_string(rounded(*snapshot.gpuCelsius)) + "\u00B0"});
    if (snapshot.fanRPM)
        tiles.push_back({tr("Fans"), fanText(*snapshot.fanRPM)});
    return tiles;
}

std::vector<WidgetSnapshot::Battery> shownBatteries(const std::vector<WidgetSnapshot::Battery>& batteries)
{
    // The count is limited before the iterator moves, so a shorter list is copied whole.
    return {batteries.begin(), batteries.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(batteries.size(), 4))};
}

int batteryColumns(size_t shown)
{
    return shown == 1 ? 1 : 2;
}

bool isLow(long long percent)
{
    return percent <= 20;
}

std::string_view batterySymbol(WidgetSnapshot::Battery::Kind kind)
{
    using Kind = WidgetSnapshot::Battery::Kind;
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // later.
    switch (kind) {
    case Kind::mac:
        return "laptopcomputer";
    case Kind::keyboard:
        return "keyboard";
    case Kind::mouse:
        return "magicmouse";
    case Kind::trackpad:
        return "rectangle.and.hand.point.up.left";
    case Kind::headphones:
        return "headphones";
    case Kind::other:
        break;
    }
    return "dot.radiowaves.left.and.right";
}

std::string batteryPercentText(long long percent)
{
    return trf("%lld%%", percent);
}

std::string batteryAccessibleLabel(const WidgetSnapshot::Battery& battery)
{
    return trf("%@, %lld percent", battery.name, battery.percent);
}

} // namespace quorvel::WidgetLayout
