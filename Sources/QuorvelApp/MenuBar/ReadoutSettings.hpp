#pragma once
// Which readouts are on and in which style, and whether the glyph shows, kept in the settings store.

#include "QuorvelApp/MenuBar/ReadoutKind.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

class SettingsStore;

class ReadoutSettings {
public:
    explicit ReadoutSettings(SettingsStore& settings);
    ~ReadoutSettings();
    ReadoutSettings(const ReadoutSettings&) = delete;
    ReadoutSettings& operator=(const ReadoutSettings&) = delete;

    // Over the app's settings.
    static ReadoutSettings& shared();

    bool isOn(ReadoutKind kind) const;
    void setOn(bool on, ReadoutKind kind);
    // The stored style, or the kind's default for a missing or unknown value.
    ReadoutStyle style(ReadoutKind kind) const;
    void setStyle(ReadoutStyle style, ReadoutKind kind);
    // "statusIcon.show": true unless stored as false.
    bool showStatusIcon() const;
    // The kinds switched on, in declaration order. Kept between calls and read again only after a readout
    // setting changed, so the update of every sampler pass costs nothing while all readouts are off.
    const std::vector<ReadoutKind>& enabled() const;

    // Told after every write (the settings page refreshes).
    std::function<void()> onChange;

    static std::string onKey(ReadoutKind kind);
    static std::string styleKey(ReadoutKind kind);

private:
    void changed();

    SettingsStore& settings_;
    std::uint64_t observer_ = 0;
    mutable std::optional<std::vector<ReadoutKind>> enabled_;
};

} // namespace quorvel
