#pragma once
// Keeps the shared widget snapshot current while the app publishes: at most one write a minute while the
// health state holds (at once when it changes), the three busiest apps with their icons, today's CPU by the
// hour from history, this machine's battery and up to three Bluetooth devices, and a timeline reload at most
// every five minutes. Decisions run on the main thread; the files are written by one background task at a
// time, and an update that comes while it runs is dropped.

#include "Platform/Dispatch/MainExecutor.hpp"
#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelCore/Devices/BluetoothDevice.hpp"
#include "QuorvelCore/History/HistoryStore.hpp"
#include "QuorvelCore/Sampling/Sampler.hpp"
#include "QuorvelWidgetShared/WidgetSnapshot.hpp"

#include <atomic>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

class WidgetFeed {
public:
    struct Environment {
        // The shared folder; none (a build without a team) switches the feed off.
        std::optional<std::filesystem::path> folder;
        const Clock* clock = &SystemClock::shared();
        // Runs the write task off the main thread.
        std::function<void(std::function<void()>)> background;
        MainExecutor* main = nullptr;
        // The app's icon for a bundle path as a 64 by 64 PNG; none when it cannot be drawn. Main thread.
        std::function<std::optional<std::string>(const std::string& bundlePath)> iconPNG;
        std::function<std::vector<BluetoothDevice>()> bluetooth;
        // Tells the widget host to reload its timelines.
        std::function<void()> reloadTimelines;
        // The time zone "today" and "since" are read in.
        std::function<std::string()> timeZone;
        std::function<void(const std::string&)> log;
    };

    static constexpr double writeEvery = 60;
    static constexpr double reloadEvery = 300;
    static constexpr double topAppFloor = 0.5;

    explicit WidgetFeed(Environment environment);

    // At each publication, on the main thread. `history` (none when history is off) outlives the feed.
    // With `readBackFolder` (the diagnostic "qv.renderWidgets" folder), each write is followed by the line
    // "feed.txt" there saying what a reader of the shared folder gets back.
    void update(const Sampler::Update& update, bool hasData, const HistoryStore* history,
                std::optional<std::filesystem::path> readBackFolder = std::nullopt);
    // The snapshot the preview images draw: what a write would hold, with today's hours and the devices'
    // batteries, but its busiest apps without icons. Nothing is written.
    WidgetSnapshot preview(const Sampler::Update& update, const HistoryStore* history) const;
    const std::optional<std::filesystem::path>& folder() const { return environment_.folder; }

    bool isWriting() const { return isWriting_; }

    // The fields that come straight from the update.
    static WidgetSnapshot make(const Sampler::Update& update, const std::string& timeZone);
    // Today's average CPU per local hour: each hourly point goes in the slot of its own local hour, so
    // half-hour zones and days with a daylight-saving change keep every hour in its place.
    static std::vector<std::optional<double>> cpuByHour(const HistoryStore* history, double now,
                                                        const std::string& timeZone);
    // The icon file of an app: a hash of its bundle path, stable within a run.
    static std::string iconFileName(const std::string& bundlePath);
    // What a reader of `sharedFolder` gets back, in one line: the state, the number of apps, of hours with a
    // value, of batteries and of files in the icon folder; or that the file could not be read back.
    static std::string readBackLine(const std::filesystem::path& sharedFolder);
    static constexpr const char* readBackFile = "feed.txt";

private:
    struct Write {
        WidgetSnapshot snapshot;
        std::vector<std::pair<std::string, std::string>> icons;
        const HistoryStore* history = nullptr;
        double now = 0;
        bool reload = false;
        std::optional<std::filesystem::path> readBack;
    };
    void write(const Write& work);

    Environment environment_;
    double lastWrite_ = -std::numeric_limits<double>::infinity();
    double lastReload_ = -std::numeric_limits<double>::infinity();
    long long lastState_ = -1;
    bool isWriting_ = false;
    std::set<std::string> writtenIcons_;
    std::shared_ptr<std::atomic<bool>> logged_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace quorvel
