#pragma once
// The one timeline of all four widgets: which snapshot is shown from when, and when the host asks again.
// Every request finds the shared folder afresh and reads "widget.json" again; nothing is kept between
// requests. For a fresh snapshot the timeline holds an entry at the snapshot's time + 301 s, from which the
// widgets say when their numbers are from, and one at + 601 s, from which they judge it stale and show their
// notice, even when no new timeline comes.

#include "QuorvelCore/Clock/Clock.hpp"
#include "QuorvelWidgetShared/WidgetSnapshot.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct QuorvelEntry {
    // When the entry is shown, and the moment the snapshot's age is judged against.
    double date = 0;
    std::optional<WidgetSnapshot> snapshot;
    // The shared folder's "icons"; absent without a shared folder and in previews.
    std::optional<std::filesystem::path> iconFolder;
    friend bool operator==(const QuorvelEntry&, const QuorvelEntry&) = default;
};

struct QuorvelTimeline {
    std::vector<QuorvelEntry> entries;
    // The host asks for a new timeline no earlier than this.
    double reloadAfter = 0;

    // The entry shown at `now`: the last one dated at or before it, else the first.
    const QuorvelEntry& entryAt(double now) const;
    // The next moment after `now` at which the shown entry changes or the timeline is due again.
    double nextChange(double now) const;
};

namespace QuorvelProvider {

inline constexpr double reloadInterval = 300;
inline constexpr double ageNoteAfter = 301;
inline constexpr double noticeAfter = 601;
// The key of the host's information property list that names the shared group.
inline constexpr const char* groupKey = "QuorvelAppGroup";

// The value of `groupKey` in the property list at `infoFile`; absent when the file, the key or a text value
// is missing.
std::optional<std::string> groupFromInfo(const std::filesystem::path& infoFile);
// The shared folder of `group` (our build's team decides which group is ours); absent without a group, for
// another group, and when the folder is a link or someone else's.
std::optional<std::filesystem::path> folder(const std::optional<std::string>& group,
                                            const std::optional<std::string>& team);

// Dated `now`, with the sample snapshot and no icons.
QuorvelEntry placeholder(double now);
// Dated `now`, with the snapshot read from `folder` and the folder's icons; both absent without a folder,
// the icons still given when the snapshot cannot be read.
QuorvelEntry entry(const std::optional<std::filesystem::path>& folder, double now);
// The one entry of a widget gallery (`isPreview`: the placeholder, the folder is not read) or of a snapshot
// request.
QuorvelEntry snapshotEntry(bool isPreview, const std::optional<std::filesystem::path>& folder, const Clock& clock);
QuorvelTimeline timeline(const std::optional<std::filesystem::path>& folder, const Clock& clock);

} // namespace QuorvelProvider
} // namespace quorvel
