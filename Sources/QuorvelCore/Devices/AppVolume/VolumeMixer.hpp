#pragma once
// The owner of per-app volume: the switch, each changed app's level and mute, the capture permission and one
// problem sentence, and the reconciliation pass that keeps exactly one tap per turned-down app over its audio
// streams on the current output. Lives on the main thread; reads of the sound server happen off it.

#include "Platform/Dispatch/MainExecutor.hpp"
#include "Platform/Settings/SettingKeys.hpp"
#include "Platform/Settings/SettingsStore.hpp"
#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelCore/Devices/AppVolume/AppVolumeSetting.hpp"
#include "QuorvelCore/Devices/AppVolume/AppVolumeTap.hpp"
#include "QuorvelCore/Devices/AppVolume/AudioCapturePermission.hpp"
#include "QuorvelCore/Devices/SoundState.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorvel {

class VolumeMixer {
public:
    struct Environment {
        SettingsStore* defaults = nullptr;
        MainExecutor* main = nullptr;
        // Tap ages and the failure back-off run on the uptime clock, so a clock step fakes nothing.
        const Clock* clock = &SystemClock::shared();
        // Runs work once, `seconds` from now, on any thread.
        std::function<void(double seconds, std::function<void()>)> after;
        // Runs work off the main thread (the sound server read blocks).
        std::function<void(std::function<void()>)> background;
        std::function<SoundState()> readSound;
        // The app groups of the newest sampler update (not the published snapshot, which freezes while no
        // window shows).
        std::function<std::vector<AppGroup>()> apps;
        std::function<bool()> featureOn;
        std::function<AudioCapturePermission::State()> permissionNow = AudioCapturePermission::current;
        std::function<AudioCapturePermission::State()> askPermission = AudioCapturePermission::ask;
        AppVolumeTapMaker* taps = nullptr;
        // This run's "-qv." launch arguments; "qv.volumeLevel" and "qv.volumeLog" are read only from here.
        std::map<std::string, std::string, std::less<>> launchArguments;
        pid_t ownPid = 0;
        // Formats the log line's time; the local time of day by default.
        std::function<std::string()> timeOfDay;
    };

    static constexpr std::string_view switchKey = SettingKeys::soundPerAppVolume.name;
    static constexpr double loopSeconds = 3;
    static constexpr double retryAfterSeconds = 30;
    static constexpr double silentAfterSeconds = 4;

    explicit VolumeMixer(Environment environment);
    ~VolumeMixer();

    bool isOn() const { return isOn_; }
    AudioCapturePermission::State permission() const { return permission_; }
    const std::map<std::string, AppVolumeSetting>& settings() const { return settings_; }
    const std::optional<std::string>& problem() const { return problem_; }
    AppVolumeSetting setting(const std::string& app) const;
    void setOnChange(std::function<void()> observer) { onChange_ = std::move(observer); }

    void turnOn();
    void turnOff();
    // Both store the setting at once and then bring the sound server in line with it: the sound state is read
    // off the main thread and applied back on it, one read at a time, so a slider dragged across many values
    // costs one pass per read with the newest settings, and the main thread never waits on the server.
    void setLevel(double level, const std::string& app);
    void toggleMute(const std::string& app);
    void apply(const SoundState& sound, const std::vector<AppGroup>& apps);
    void stopAll();

    // The diagnostic line written to "qv.volumeLog" after a pass.
    std::string logLine(const SoundState& sound) const;
    bool hasTap(const std::string& app) const { return taps_.count(app) != 0; }
    const AppVolumeTap* tap(const std::string& app) const;

private:
    void changed();
    void requestPass();
    void finishPass(const SoundState& sound);
    void startLoopIfNeeded();
    void loopTick(std::uint64_t generation);
    void stop(const std::string& app);
    void applyPreset();
    void logIfAsked(const SoundState& sound) const;

    Environment env_;
    bool isOn_ = false;
    AudioCapturePermission::State permission_ = AudioCapturePermission::State::unknown;
    std::map<std::string, AppVolumeSetting> settings_;
    std::optional<std::string> problem_;
    std::map<std::string, std::unique_ptr<AppVolumeTap>> taps_;
    std::map<std::string, double> tapStarted_;
    std::map<std::string, double> failedAt_;
    bool passRunning_ = false;
    bool passAgain_ = false;
    bool looping_ = false;
    std::uint64_t loopGeneration_ = 0;
    bool presetApplied_ = false;
    std::function<void()> onChange_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace quorvel
