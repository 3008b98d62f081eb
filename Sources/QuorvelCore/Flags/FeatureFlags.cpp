/*
 * Answers whether a feature is on, looking first at the switches turned off for this run, then at
 * the stored setting, then at the built-in default. One mutex guards the set of switched-off
 * flags, and the lookup holds it throughout.
 */
#include "QuorvelCore/Flags/FeatureFlags.hpp"

#include "Platform/Settings/SettingsReading.hpp"
#include "Platform/Settings/SettingsStore.hpp"

#include <cstdio>

namespace quorvel {

namespace {

void logToStandardError(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

// Keeps a reference to the store, which must outlive this object. An empty sink is replaced here,
// so log_ can be called without a check.
FeatureFlags::FeatureFlags(SettingsStore& defaults, LogSink log)
    : defaults_(defaults), log_(log ? std::move(log) : LogSink(logToStandardError))
{
}

FeatureFlags& FeatureFlags::shared()
{
    static FeatureFlags flags(SettingsStore::standard());
    return flags;
}

bool FeatureFlags::isOn(FeatureFlag flag) const
{
    std::lock_guard guard(lock_);
    if (sessionOff_.count(flag) != 0)
        return false;
    if (auto stored = defaults_.object(settingsKey(flag)))
        return SettingsReading::boolValue(&*stored);
    return defaultValue(flag);
}

void FeatureFlags::turnOffForSession(FeatureFlag flag, std::string_view reason)
{
    bool inserted = false;
    {
        std::lock_guard guard(lock_);
        inserted = sessionOff_.insert(flag).second;
    }
    // Logs after the lock is released, so a sink that calls isOn does not deadlock on the mutex.
    if (inserted)
        log_("Quorvel: turned off " + std::string(rawValue(flag)) + " for this session (" +
             std::string(reason) + ")");
}

void FeatureFlags::resetSession()
{
    std::lock_guard guard(lock_);
    sessionOff_.clear();
}

} // namespace quorvel
