#pragma once
// The loaded process guide: its entries with indexes by name, bundle identifier and path fragment. A guide
// never changes once built, so the sampler and the main thread share one through a pointer without locks.

#include "QuorvelCore/Guide/GuideEntry.hpp"
#include "QuorvelCore/Guide/GuideFile.hpp"
#include "QuorvelCore/Guide/GuideMatch.hpp"
#include "QuorvelCore/Guide/GuideTranslation.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvel {

class ProcessGuide final {
public:
    using File = GuideFile;
    using Translation = GuideTranslation;
    using BundleIDProvider = std::function<std::optional<std::string>()>;

    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    using NameIndex = std::unordered_map<std::string, std::vector<size_t>, TextHash, std::equal_to<>>;

    explicit ProcessGuide(File file);
    // Version 1, no date.
    explicit ProcessGuide(std::vector<GuideEntry> entries);

    // Reads and decodes the file at `path`, with no translation. Null when it cannot be read or decoded;
    // `why`, when given, receives the reason.
    static std::shared_ptr<const ProcessGuide> load(const std::filesystem::path& path,
                                                    std::string* why = nullptr);

    // The one guide without entries; every call returns the same object.
    static const std::shared_ptr<const ProcessGuide>& empty();

    // The guide of this installation in `language` (the user's language when none). Never fails: without a
    // readable guide it logs once and returns `empty()`.
    static std::shared_ptr<const ProcessGuide> bundled(std::optional<std::string> language = std::nullopt);

    // The loading rules of `bundled` over explicit candidate files, first that decodes wins.
    static std::shared_ptr<const ProcessGuide> loadFirst(const std::vector<std::filesystem::path>& candidates,
                                                         std::string_view language);

    // The guide files this installation looks for, in order: the bundle's resource, then, in development
    // builds only, the guide in the source tree.
    static std::vector<std::filesystem::path> candidateFiles();

    // `file` with `translation` laid over it.
    static File file(const File& file, const Translation* translation);

    // Finds the entry for a process, filled in for `appName` (or the process name). The provider form reads
    // the process's bundle identifier only when the bundle-identifier step needs it, at most once. A kernel
    // thread (no path, a name like "kworker/0:1") is also found by the part of its name before the slash.
    std::optional<GuideMatch> match(std::string_view name, const std::optional<std::string>& path,
                                    const BundleIDProvider& bundleID,
                                    const std::optional<std::string>& appBundleID,
                                    const std::optional<std::string>& appName) const;
    std::optional<GuideMatch> match(std::string_view name, const std::optional<std::string>& path,
                                    const std::optional<std::string>& bundleID,
                                    const std::optional<std::string>& appBundleID,
                                    const std::optional<std::string>& appName) const;

    // The first entry with exactly this id, as written (not filled in).
    const GuideEntry* entry(std::string_view id) const;

    // Authoring faults, one message per fault, in entry order.
    std::vector<std::string> problems() const;

    int version() const { return version_; }
    const std::string& updated() const { return updated_; }
    const std::vector<GuideEntry>& entries() const { return entries_; }
    // Process name to the positions of every entry that lists it, ascending.
    const NameIndex& byName() const { return byName_; }

private:
    struct PathFragment {
        std::string fragment;
        size_t index = 0;
    };

    std::optional<size_t> entryForName(std::string_view name, const std::optional<std::string>& path) const;
    std::optional<size_t> entryForPath(const std::string& path) const;
    std::optional<size_t> entryForBundleID(std::string_view bundleID) const;

    int version_ = 1;
    std::string updated_;
    std::vector<GuideEntry> entries_;
    NameIndex byName_;
    std::unordered_map<std::string, size_t, TextHash, std::equal_to<>> byBundleID_;
    // Longest fragment first; equal lengths keep entry order.
    std::vector<PathFragment> pathFragments_;
};

} // namespace quorvel
