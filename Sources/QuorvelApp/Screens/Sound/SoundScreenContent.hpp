#pragma once
// What the Sound screen says: who is playing and who is listening, the header, the two device cards and the
// lists' empty texts. Qt-free; recomputed from the published snapshot and the screen's newest sound state on
// every refresh.

#include "QuorvelApp/Design/Tone.hpp"
#include "QuorvelApp/Screens/PartScreens/PartHeaderContent.hpp"
#include "QuorvelCore/Devices/SoundState.hpp"
#include "QuorvelCore/Model/Snapshot.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::soundScreen {

// One row of the playing or microphone list: an app or a program of its own, or a part of the system by
// process name.
struct User {
    // The app group's id, or "p:" and the process name for a part of the system.
    std::string id;
    std::string name;
    std::string detail;
    std::optional<std::string> bundlePath;
    bool isSystem = false;

    friend bool operator==(const User&, const User&) = default;
};

// What the screen knows besides the snapshot.
struct Inputs {
    SoundState sound;
    bool loaded = false;
    // Per-app volume is shown (the sound server names each stream's process, and the flag is on).
    bool mixerShown = true;
    bool mixerOn = false;
};

inline constexpr std::size_t listedUsers = 6;

// The apps and parts of the system behind `pids`, in snapshot order, each once.
std::vector<User> users(const Snapshot& snapshot, const std::vector<std::int32_t>& pids);

std::string subtitle(const SoundState& sound);
PartHeaderContent header(const Snapshot& snapshot, const Inputs& inputs);

// The output card: the device name, and either the volume (meter value and caption) or "sets its own".
struct OutputCard {
    std::string name;
    // Absent when the device sets its own volume.
    std::optional<double> meter;
    std::string caption;
    friend bool operator==(const OutputCard&, const OutputCard&) = default;
};
OutputCard outputCard(const SoundState& sound);

// The input card: the microphone's name and whether anyone uses it.
struct InputCard {
    std::string name;
    std::string word;
    Tone tone = Tone::mute;
    friend bool operator==(const InputCard&, const InputCard&) = default;
};
InputCard inputCard(const SoundState& sound, const std::vector<User>& micUsers);

// A list's single row when it has no users: "Looking…" before the first read.
std::string emptyText(const std::string& whenLoaded, bool loaded);

} // namespace quorvel::soundScreen
