/*
 * Turns the shared folder's snapshot into a dated list of entries and answers which one is shown
 * at a given moment. The group read from the property list leads to the folder, the folder to an
 * entry, and the entry to a timeline whose later entries repeat the same snapshot under later
 * dates. The host can then redraw ageing numbers without reading the folder again.
 */
#include "QuorvelProvider.hpp"

#include "Platform/Bundles/PlistDictionary.hpp"
#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelWidgetShared/SharedFolder.hpp"
#include "QuorvelWidgetShared/WidgetLayout.hpp"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

const QuorvelEntry& QuorvelTimeline::entryAt(double now) const
{
    // Needs at least one entry, which timeline() provides. The last match in list order wins, so
    // the entries must stand in date order.
    const QuorvelEntry* shown = &entries.front();
    for (const QuorvelEntry& entry : entries)
        if (entry.date <= now)
            shown = &entry;
    return *shown;
}

double QuorvelTimeline::nextChange(double now) const
{
    // For a snapshot made at 1000 and read at 1010, the answer at 1010 is 1301; at 1305 it is the
    // reload at 1310, ahead of the entry at 1601.
    double next = reloadAfter;
    for (const QuorvelEntry& entry : entries)
        if (entry.date > now)
            next = std::min(next, entry.date);
    return next;
}

namespace QuorvelProvider {

std::optional<std::string> groupFromInfo(const std::filesystem::path& infoFile)
{
    const std::optional<std::string> bytes = sysfile::readWhole(infoFile.string(), 1 << 20);
    if (!bytes)
        return std::nullopt;
    const PlistPointer info = plistDictionary(*bytes);
    return info ? plistText(info.get(), groupKey) : std::nullopt;
}

std::optional<std::filesystem::path> folder(const std::optional<std::string>& group,
                                            const std::optional<std::string>& team)
{
    if (!group)
        return std::nullopt;
    std::optional<std::filesystem::path> shared = SharedFolder::container(*group, team);
    // A folder the app has not made yet still counts: its snapshot is simply missing. One that is a link
    // or belongs to someone else is not ours to read.
    struct stat info {};
    // lstat looks at the link itself, where stat would report the folder it points to. When lstat
    // fails, the path is passed on unchanged.
    if (shared && lstat(shared->c_str(), &info) == 0 && (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()))
        return std::nullopt;
    return shared;
}

QuorvelEntry placeholder(double now)
{
    return {now, WidgetSnapshot::placeholder(), std::nullopt};
}

QuorvelEntry entry(const std::optional<std::filesystem::path>& folder, double now)
{
    if (!folder)
        return {now, std::nullopt, std::nullopt};
    return {now, WidgetSnapshot::read(*folder), *folder / WidgetSnapshot::iconFolder};
}

QuorvelEntry snapshotEntry(bool isPreview, const std::optional<std::filesystem::path>& folder, const Clock& clock)
{
    return isPreview ? placeholder(clock.now()) : entry(folder, clock.now());
}

QuorvelTimeline timeline(const std::optional<std::filesystem::path>& folder, const Clock& clock)
{
    QuorvelTimeline timeline;
    const QuorvelEntry first = entry(folder, clock.now());
    timeline.entries.push_back(first);
    if (first.snapshot) {
        // A date already passed must not be added: it would follow the first entry in the list and
        // win in entryAt. A snapshot made at 1000 and read at 1700 would then be judged as of 1601
        // instead of 1700.
        const double age = clock.now() - first.snapshot->at;
        // Redrawn when the numbers grow old enough to say their time, and again when they are stale.
        if (!(age > WidgetLayout::ageShownAfter))
            timeline.entries.push_back({first.snapshot->at + ageNoteAfter, first.snapshot, first.iconFolder});
        if (!(age > WidgetSnapshot::staleAfter))
            timeline.entries.push_back({first.snapshot->at + noticeAfter, first.snapshot, first.iconFolder});
    }
    timeline.reloadAfter = clock.now() + reloadInterval;
    return timeline;
}

} // namespace QuorvelProvider
} // namespace quorvel
