/*
 * Turns the snapshot, the disk sample, the breakdown and the stored settings into the texts, parts
 * and columns that the Storage screen shows. The functions keep no state of their own. topWriters
 * feeds header, which may name the fastest writer; cachedBytes feeds readCache, and needsMeasuring
 * judges the result. Missing input arrives as an empty optional, a null pointer or an empty list
 * and gets a waiting text, a fallback or an empty result. startup and topWriters return pointers
 * into the caller's lists, so those lists must stay alive and unchanged while the pointers are in
 * use.
 */
#include "QuorvelApp/Screens/Storage/StorageScreenContent.hpp"

#include "QuorvelCore/Format/Format.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

#include <algorithm>
#include <cmath>

namespace quorvel::storageScreen {

namespace {

constexpr double gb = 1e9; // decimal gigabytes, as the disk figures are written

// The blocks the file system keeps back (for root, or the user its resuid names) as their own part.
void addReserve(std::vector<Category>& entries, std::uint64_t reserved)
{
    if (reserved > 0)
        entries.push_back({tr("Reserved"), reserved, CategoryColour::reserved, Format::disk(reserved)});
}

} // namespace

const VolumeInfo* startup(const std::vector<VolumeInfo>& volumes)
{
    for (const VolumeInfo& volume : volumes)
        if (volume.isStartup)
            return &volume;
    return nullptr;
}

std::string subtitle(const VolumeInfo* startup)
{
    if (!startup)
        return tr("Reading your disks\u2026");
    return startup->name + " \u00B7 " + Format::disk(startup->total);
}

// The result is not cut to listedWriters here; a caller that wants a short list has to cut it
// itself.
std::vector<const AppGroup*> topWriters(const std::vector<AppGroup>& apps)
{
    std::vector<const AppGroup*> writers;
    for (const AppGroup& group : apps)
        if (group.diskWriteBps >= writerFrom)
            writers.push_back(&group);
    std::stable_sort(writers.begin(), writers.end(),
                     [](const AppGroup* a, const AppGroup* b) { return a->diskWriteBps > b->diskWriteBps; });
    return writers;
}

// Picks the status from the free space alone, then adds at most one more sentence to the detail:
// the fastest writer if it is fast enough to name, otherwise the low-space advice.
PartHeaderContent header(const Snapshot& snapshot)
{
    PartHeaderContent content;
    const std::optional<DiskSample>& disk = snapshot.system.disk;
    if (!disk) {
        content.status = tr("Checking");
        content.tone = Tone::mute;
        content.title = tr("Reading your disk.");
        content.detail = tr("This takes a moment.");
        return content;
    }
    const double free = static_cast<double>(disk->free);
    // An unknown total gives a share of 0, which would read as almost full. The branches for a
    // total of 0 below therefore come before the first test of the share and judge by free bytes
    // only.
    const double share = disk->total == 0 ? 0 : free / static_cast<double>(disk->total);
    auto set = [&](const char* status, Tone tone, const char* title) {
        content.status = tr(status);
        content.tone = tone;
        content.title = tr(title);
    };
    // The first match wins, so the order runs from worst to best. With 15 GB free of 1000 GB the
    // share is 0.015 and the disk is almost full; 12 GB of 200 GB is a share of 0.06 but still
    // under 15 GB, so it is getting full; 60 GB of 500 GB is 0.12, enough space.
    if (free < 5 * gb)
        set("Almost full", Tone::bad, "Your disk is almost full.");
    else if (disk->total == 0 && free < 15 * gb)
        set("Getting full", Tone::warn, "Your disk is getting full.");
    else if (disk->total == 0)
        set("Plenty of space", Tone::ok, "You have plenty of space.");
    else if (share < 0.02)
        set("Almost full", Tone::bad, "Your disk is almost full.");
    else if (free < 15 * gb || share < 0.05)
        set("Getting full", Tone::warn, "Your disk is getting full.");
    else if (share < 0.15)
        set("Enough space", Tone::ok, "You have enough space for now.");
    else
        set("Plenty of space", Tone::ok, "You have plenty of space.");

    content.detail = trf("%@ is free of %@.", Format::disk(disk->free), Format::disk(disk->total));
    const std::vector<const AppGroup*> writers = topWriters(snapshot.apps);
    // The list is sorted fastest first, so testing the front entry is enough: if it is below the
    // naming limit, so are the rest.
    if (!writers.empty() && writers.front()->diskWriteBps >= namedWriterFrom) {
        const AppGroup& top = *writers.front();
        const bool normal = std::any_of(snapshot.normalBusy.begin(), snapshot.normalBusy.end(),
                                        [&](const NormalBusyItem& item) { return item.groupID == top.id; });
        content.detail += " " + (normal ? trf("%@ is writing a lot right now, which is normal and stops on its own.",
                                              top.name)
                                        : trf("%@ is writing a lot right now.", top.name));
    } else if (free < 15 * gb) {
        content.detail += " " + tr("macOS needs room to work, so apps may slow down or stop saving when it runs out.");
    }
    return content;
}

std::optional<std::string> usedLine(const std::optional<DiskSample>& disk)
{
    if (!disk)
        return std::nullopt;
    return trf("%@ used of %@", Format::disk(disk->used()), Format::disk(disk->total));
}

// The order of the entries is the order of the parts. With 10 GB free and 2 GB clearable, the Free
// part gets 8 GB while its text still says 10 GB. The subtraction is capped at the free bytes
// because the counts are unsigned and would wrap round if more were clearable than free.
std::vector<Category> categories(const std::optional<StorageBreakdown>& breakdown,
                                 const std::optional<DiskSample>& disk)
{
    std::vector<Category> entries;
    if (breakdown) {
        const StorageBreakdown& parts = *breakdown;
        entries.push_back({tr("macOS"), parts.macOS, CategoryColour::system, Format::disk(parts.macOS)});
        // Until the apps are measured their part has 0 bytes, but the entry stays in the list so
        // that its text can say so.
        entries.push_back({tr("Apps"), parts.apps.value_or(0), CategoryColour::apps,
                           parts.apps ? Format::disk(*parts.apps) : tr("measuring\u2026")});
        entries.push_back(
            {tr("Your files and data"), parts.filesAndData, CategoryColour::files, Format::disk(parts.filesAndData)});
        addReserve(entries, parts.reserved);
        if (parts.clearable > clearableShownAbove)
            entries.push_back(
                {tr("macOS can clear"), parts.clearable, CategoryColour::clearable, Format::disk(parts.clearable)});
        // The clearable bytes are drawn once: as their own segment or not at all, never inside Free as well.
        entries.push_back({tr("Free"), parts.free - std::min(parts.clearable, parts.free), CategoryColour::free,
                           Format::disk(parts.free)});
        return entries;
    }
    if (disk) {
        entries.push_back({tr("Used"), disk->used(), CategoryColour::used, Format::disk(disk->used())});
        addReserve(entries, disk->reserved);
        entries.push_back({tr("Free"), disk->free, CategoryColour::free, Format::disk(disk->free)});
    }
    return entries;
}

std::optional<std::string> writtenCaption(const std::vector<DayBytes>& written)
{
    if (written.empty())
        return std::nullopt;
    // The last entry is taken as today, so the list must run from oldest to newest. The upper
    // limit lies just below 2^64, about 1.845e19, because converting a larger or negative double
    // to the unsigned type is undefined.
    const double bytes = std::clamp(written.back().bytes, 0.0, 1.8e19);
    return trf("%@ written today", Format::disk(static_cast<std::uint64_t>(bytes)));
}

std::vector<DayColumn> dayColumns(const std::vector<DayBytes>& written)
{
    // Starting at 1 keeps the division below from dividing by zero when nothing was written on any
    // day.
    double top = 1;
    for (const DayBytes& day : written)
        top = std::max(top, day.bytes);
    std::vector<DayColumn> columns;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const double bytes = std::clamp(written[i].bytes, 0.0, 1.8e19);
        DayColumn column;
        column.value = bytes >= dayValueFrom ? Format::disk(static_cast<std::uint64_t>(bytes)) : std::string();
        // Bars are scaled to the busiest day. With days of 2 GB and 500 MB the heights are 70 and
        // 17.5; a day without writes gets the floor of 3, so its column stays visible.
        column.barHeight = std::max(bytes / top * barTop, barFloor);
        column.isToday = i + 1 == written.size();
        column.day = written[i].day;
        column.bytes = bytes;
        columns.push_back(std::move(column));
    }
    return columns;
}

std::optional<std::uint64_t> cachedBytes(const std::optional<json::Value>& stored)
{
    // Text, objects and other non-numbers are turned away first, since reading them as a double
    // would throw.
    if (!stored || !stored->is_number())
        return std::nullopt;
    const double value = stored->get<double>();
    // A settings file can hold anything; only a real, non-negative count below 2^63 converts safely.
    if (!std::isfinite(value) || value < 0 || value >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::uint64_t>(value);
}

SizeCache readCache(const std::optional<json::Value>& apps, const std::optional<json::Value>& system,
                    const std::optional<json::Value>& measuredAt)
{
    SizeCache cache;
    cache.apps = cachedBytes(apps);
    cache.system = cachedBytes(system);
    if (measuredAt && measuredAt->is_number()) {
        const double at = measuredAt->get<double>();
        // A missing or unusable time leaves 0, the start of 1970, so needsMeasuring finds the
        // sizes too old even when both are present.
        cache.measuredAt = std::isfinite(at) ? at : 0;
    }
    return cache;
}

bool needsMeasuring(const SizeCache& cache, double now)
{
    // The age must exceed the limit: sizes measured at 1,000,000 still count at 1,086,400 and are
    // measured again one second later.
    return !cache.isPresent() || now - cache.measuredAt > cacheFor;
}

std::string volumeDescription(const VolumeInfo& volume)
{
    return (volume.isInternal ? tr("Built in") : tr("External")) + " \u00B7 " +
           trf("%@ free of %@", Format::disk(volume.free), Format::disk(volume.total));
}

std::vector<AppGroup> holderGroups(const std::vector<AppGroup>& apps, const std::vector<std::int32_t>& pids)
{
    // The groups are copied, not pointed to, so the result stays valid after the snapshot it came
    // from is gone.
    std::vector<AppGroup> holders;
    for (const AppGroup& group : apps) {
        if (group.kind != AppGroup::Kind::app)
            continue;
        // One matching process is enough, and a group is added once however many of its processes
        // hold the disk.
        const bool holds = std::any_of(group.processes.begin(), group.processes.end(), [&](const ProcessSample& p) {
            return std::find(pids.begin(), pids.end(), p.pid) != pids.end();
        });
        if (holds)
            holders.push_back(group);
    }
    return holders;
}

std::string holdersWarning(const std::vector<std::string>& names)
{
    if (names.empty())
        return {};
    if (names.size() == 1)
        return trf("Can't eject: %@ has files open", names.front());
    // Two names are certain to exist here, because the empty and single cases have already
    // returned. Longer lists still name just the first two.
    const std::string firstTwo = Format::list({names[0], names[1]});
    if (names.size() == 2)
        return trf("Can't eject: %@ have files open", firstTwo);
    return trf("Can't eject: %@ and others have files open", firstTwo);
}

std::string quitAndEjectTitle(const std::vector<std::string>& names)
{
    if (names.size() == 1)
        return trf("Quit %@ and Eject", names.front());
    if (names.size() == 2)
        return tr("Quit Both and Eject");
    return tr("Quit Them and Eject");
}

Confirmation quitConfirmation(const std::vector<std::string>& names, const std::string& volumeName)
{
    // Unlike the warning, this names every app that will be closed: three names become "A and B
    // and C".
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : tr(" and ")) + name;
    return {trf("Quit %@ and eject %@?", joined, volumeName),
            trf("Save your work in %@ first. They close, and then the disk is ejected.", joined),
            tr("Quit and Eject")};
}

} // namespace quorvel::storageScreen
