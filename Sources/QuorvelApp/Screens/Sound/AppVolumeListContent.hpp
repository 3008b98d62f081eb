#pragma once
// What the per-app volume block says: one row per app or program of its own with an audio stream now (never
// the system's rows, never this app itself),
// playing ones first, then those the person changed, then by name; the switch's texts, each row's state word
// and value text. Qt-free.

#include "QuorvelCore/Devices/AppVolume/AppVolumeSetting.hpp"
#include "QuorvelCore/Devices/AppVolume/AudioCapturePermission.hpp"
#include "QuorvelCore/Devices/SoundState.hpp"
#include "QuorvelCore/Model/AppGroup.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorvel::appVolumeList {

struct Row {
    // The app group's id, also the key of its setting in the mixer.
    std::string id;
    std::string name;
    std::optional<std::string> bundlePath;
    bool playing = false;

    friend bool operator==(const Row&, const Row&) = default;
};

inline constexpr std::size_t listedApps = 10;

// The rows in their order (all of them; the block shows the first `listedApps`).
std::vector<Row> rows(const std::vector<AppGroup>& apps, const SoundState& sound,
                      const std::map<std::string, AppVolumeSetting>& settings, pid_t ownPid);

bool showsSliders(bool isOn, AudioCapturePermission::State permission);
std::string caption(bool slidersShown);
std::string switchDetail(bool isOn);
std::string emptyText(bool loaded);
// "Muted", "Playing" or "Silent".
std::string stateWord(const Row& row, const AppVolumeSetting& setting);
// "Muted", else the level as a whole percentage.
std::string valueText(const AppVolumeSetting& setting);
// The waveform beside the name: playing and not muted.
bool showsWave(const Row& row, const AppVolumeSetting& setting);
// "Open System Settings" shows only with a problem and a refused permission.
bool showsSettingsButton(const std::optional<std::string>& problem, AudioCapturePermission::State permission);

} // namespace quorvel::appVolumeList
