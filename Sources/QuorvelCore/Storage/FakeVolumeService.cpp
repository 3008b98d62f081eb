/*
 * Keeps volumes, holding process ids and preset eject outcomes in memory, so that disk code can
 * run without touching a real disk. fromJSON() fills the containers once; after that only eject()
 * changes them. The exact mount point string links the containers, with no path normalising. One
 * mutex guards them all, and the getters return copies, so a caller's list does not change under
 * it.
 */
#include "QuorvelCore/Storage/FakeVolumeService.hpp"

#include "QuorvelShared/Json.hpp"

#include <algorithm>

namespace quorvel {

namespace {

// The upper bound sits just below 2^64 (about 1.8447e19), because casting a double that does not
// fit the integer type is undefined. Missing, negative or larger values become 0, and a fraction
// is cut off.
std::uint64_t count(const json::Value& object, std::string_view key)
{
    const std::optional<double> value = json::number(object, key);
    return value && *value >= 0 && *value < 1.8e19 ? static_cast<std::uint64_t>(*value) : 0;
}

std::optional<VolumeService::Result> resultNamed(std::string_view name)
{
    if (name == "ejected")
        return VolumeService::Result::ejected;
    if (name == "refused")
        return VolumeService::Result::refused;
    if (name == "unavailable")
        return VolumeService::Result::unavailable;
    return std::nullopt;
}

} // namespace

// Written by hand because a std::mutex cannot be copied; the new object starts with its own
// unlocked one. Only the source needs locking, as nobody else can see the new object yet.
// fromJSON() relies on this constructor to return its result.
FakeVolumeService::FakeVolumeService(const FakeVolumeService& other)
{
    std::lock_guard guard(other.lock_);
    volumes_ = other.volumes_;
    holders_ = other.holders_;
    results_ = other.results_;
    requests_ = other.requests_;
}

std::optional<FakeVolumeService> FakeVolumeService::fromJSON(std::string_view text)
{
    std::optional<json::Value> root = json::parse(text);
    if (!root)
        return std::nullopt;
    FakeVolumeService fake;
    if (const json::Value* volumes = json::member(*root, "volumes"); volumes && volumes->is_array())
        for (const json::Value& entry : *volumes) {
            if (!entry.is_object())
                continue;
            VolumeInfo volume;
            volume.name = json::string(entry, "name").value_or("");
            volume.mountPoint = json::string(entry, "mountPoint").value_or("");
            volume.total = count(entry, "total");
            volume.free = count(entry, "free");
            volume.isInternal = json::boolean(entry, "internal").value_or(false);
            volume.isEjectable = json::boolean(entry, "ejectable").value_or(false);
            volume.isStartup = json::boolean(entry, "startup").value_or(false);
            // The mount point is the key for eject() and holders(), so an entry without one is
            // dropped.
            if (!volume.mountPoint.empty())
                fake.volumes_.push_back(std::move(volume));
        }
    if (const json::Value* holders = json::member(*root, "holders"); holders && holders->is_object())
        for (const auto& [mountPoint, pids] : holders->items()) {
            if (!pids.is_array())
                continue;
            // Ids must be whole numbers that fit a positive int32: 4242 is kept, while 0, -1 and
            // 42.5 are skipped.
            for (const json::Value& pid : pids)
                if (pid.is_number_integer() && pid.get<std::int64_t>() > 0 && pid.get<std::int64_t>() <= INT32_MAX)
                    fake.holders_[mountPoint].push_back(static_cast<std::int32_t>(pid.get<std::int64_t>()));
        }
    // An unknown outcome word stores nothing, so eject() later answers refused for that mount
    // point.
    if (const json::Value* results = json::member(*root, "eject"); results && results->is_object())
        for (const auto& [mountPoint, name] : results->items())
            if (name.is_string())
                if (auto result = resultNamed(name.get<std::string>()))
                    fake.results_[mountPoint] = *result;
    return fake;
}

std::vector<VolumeInfo> FakeVolumeService::volumes() const
{
    std::lock_guard guard(lock_);
    return volumes_;
}

std::vector<std::int32_t> FakeVolumeService::holders(const std::string& mountPoint) const
{
    std::lock_guard guard(lock_);
    auto found = holders_.find(mountPoint);
    return found == holders_.end() ? std::vector<std::int32_t>() : found->second;
}

void FakeVolumeService::eject(const std::string& mountPoint, std::function<void(Result)> done)
{
    Result result = Result::refused;
    {
        std::lock_guard guard(lock_);
        // Recorded before the outcome is known, so refused and repeated requests are listed too.
        requests_.push_back(mountPoint);
        if (auto found = results_.find(mountPoint); found != results_.end())
            result = found->second;
        if (result == Result::ejected) {
            std::erase_if(volumes_, [&](const VolumeInfo& volume) { return volume.mountPoint == mountPoint; });
            holders_.erase(mountPoint);
        }
    }
    // Called after the lock is released: the mutex is not recursive, so a callback that asks for
    // volumes() would otherwise deadlock.
    if (done)
        done(result);
}

std::vector<std::string> FakeVolumeService::ejectRequests() const
{
    std::lock_guard guard(lock_);
    return requests_;
}

} // namespace quorvel
