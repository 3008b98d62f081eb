#pragma once
// One app's own volume: its level (0…1) and whether it is muted. An app at full volume needs no tap.

namespace quorvel {

struct AppVolumeSetting {
    double level = 1;
    bool muted = false;

    AppVolumeSetting() = default;
    // The level is clamped into 0…1.
    AppVolumeSetting(double level, bool muted) : level(level <= 0 ? 0 : (level > 1 ? 1 : level)), muted(muted) {}

    // Levels of 0.995 and above count as full volume.
    bool needsTap() const { return muted || level < 0.995; }
    // 0 when muted, else level² (so 0.5 plays at a quarter of the power).
    float gain() const { return muted ? 0.0f : static_cast<float>(level * level); }

    friend bool operator==(const AppVolumeSetting&, const AppVolumeSetting&) = default;
};

} // namespace quorvel
