#pragma once
// The one record the app shares with the widget host and the shortcut command: a small summary of the
// machine at one moment, written as "widget.json" into the shared folder with the busiest apps' icons in
// "icons" beside it. Writer and readers link this one definition, so they agree on the format.

#include "QuorvelCore/Model/RawValue.hpp"
#include "QuorvelShared/Json.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct WidgetSnapshot {
    struct App {
        std::string name;
        double percent = 0;
        std::optional<std::string> iconFile;
        friend bool operator==(const App&, const App&) = default;
    };

    struct Battery {
        enum class Kind { mac, keyboard, mouse, trackpad, headphones, other };
        std::string name;
        Kind kind = Kind::other;
        long long percent = 0;
        friend bool operator==(const Battery&, const Battery&) = default;
    };

    // Wall-clock seconds since 1970 of the pass the snapshot was made from.
    double at = 0;
    // The health state's raw value; readers accept any integer.
    long long state = 0;
    std::string word;
    std::string headline;
    std::string shortText;
    std::optional<std::string> since;
    double cpuPercent = 0;
    std::uint64_t memoryUsed = 0;
    std::uint64_t memoryTotal = 0;
    std::vector<App> topApps;
    std::optional<double> cpuCelsius;
    std::optional<double> gpuCelsius;
    std::optional<double> fanRPM;
    std::vector<Battery> batteries;
    // One slot per hour of the local day, from midnight; absent: no data.
    std::vector<std::optional<double>> cpuByHour;

    friend bool operator==(const WidgetSnapshot&, const WidgetSnapshot&) = default;

    static constexpr double staleAfter = 600;
    static constexpr const char* fileName = "widget.json";
    static constexpr const char* iconFolder = "icons";

    struct Peak {
        double percent = 0;
        int hour = 0;
        friend bool operator==(const Peak&, const Peak&) = default;
    };

    // Older than 600 seconds at `now`; exactly 600 and a time after `now` are fresh.
    bool isStale(double now) const;
    // The busiest finished hour of the day: the first strictly greatest slot above 0, leaving out `openHour`,
    // the hour the snapshot was taken in, whose average still moves (a peak read from it would go down again
    // later the same hour).
    std::optional<Peak> peak(std::optional<int> openHour = std::nullopt) const;
    // The shared group of a team: the team followed by ".app.vennicot.shared".
    static std::string group(const std::string& teamID);
    // The sample snapshot previews draw, made once per process.
    static const WidgetSnapshot& placeholder();

    // The JSON text, keys in the format's order, absent keys left out, absent hours as null. Absent when a
    // number is not finite: such a file must never replace the previous one.
    std::optional<std::string> encoded() const;
    // The snapshot in `text`, or absent when a required key is missing, a value has the wrong type or a
    // battery kind is unknown. Unknown keys are ignored.
    static std::optional<WidgetSnapshot> decoded(std::string_view text);

    // Writes "widget.json" into `folder` (created 0700 when missing) through a temporary file created
    // exclusively beside it (0600), renamed over the old file. On failure the old file stays and `error`
    // says why.
    bool write(const std::filesystem::path& folder, std::string* error = nullptr) const;
    // The snapshot in `folder`, or absent for any failure; a link or anything but a regular file at the name
    // is not read.
    static std::optional<WidgetSnapshot> read(const std::filesystem::path& folder);

    // The shortcut answers.
    static std::string appNotOpen();
    static std::optional<std::string> unavailable(const std::optional<WidgetSnapshot>& snapshot, double now);
    std::string statusSentence() const;
    std::string batteryReport() const;
};

// Memory for the widgets: bytes in GB of 2^30, "%.1f GB" under 100, else "%.0f GB", always with a point.
std::string widgetMemory(std::uint64_t bytes);

template <> struct RawValues<WidgetSnapshot::Battery::Kind> {
    using Kind = WidgetSnapshot::Battery::Kind;
    static constexpr std::array<std::pair<Kind, std::string_view>, 6> table{{
        {Kind::mac, "mac"},
        {Kind::keyboard, "keyboard"},
        {Kind::mouse, "mouse"},
        {Kind::trackpad, "trackpad"},
        {Kind::headphones, "headphones"},
        {Kind::other, "other"},
    }};
};

} // namespace quorvel
