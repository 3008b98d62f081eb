#pragma once
// The state of every feature switch: the built-in default, overridden by the settings, and switched off for
// the rest of the run by a reader whose system source turned out broken. Safe to use from any thread.

#include "QuorvelCore/Flags/FeatureFlag.hpp"

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace quorvel {

class SettingsStore;

class FeatureFlags {
public:
    // Receives each log line ("Quorvel: ..."); the default writes it to standard error.
    using LogSink = std::function<void(const std::string& line)>;

    explicit FeatureFlags(SettingsStore& defaults, LogSink log = {});
    FeatureFlags(const FeatureFlags&) = delete;
    FeatureFlags& operator=(const FeatureFlags&) = delete;

    // The one instance the app and its readers share, over the standard settings.
    static FeatureFlags& shared();

    // Off when turned off for this run; else the stored override under "flag.<name>" (read with the
    // Boolean reading rules, afresh each time); else the default.
    bool isOn(FeatureFlag flag) const;

    // Keeps `flag` off until the program ends, and logs it once: repeated calls log nothing.
    void turnOffForSession(FeatureFlag flag, std::string_view reason);

    // Forgets every switch turned off for this run.
    void resetSession();

private:
    mutable std::mutex lock_;
    std::set<FeatureFlag> sessionOff_;
    SettingsStore& defaults_;
    LogSink log_;
};

} // namespace quorvel
