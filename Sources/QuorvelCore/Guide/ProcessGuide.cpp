/*
 * Builds an immutable lookup over guide entries and finds the entry that describes a process.
 * Loading walks the candidate files, decodes the first usable one, lays a translation from the
 * same folder over it and passes the result to the constructor, which builds the indexes once.
 * Matching then tries the name, the process's own bundle identifier, path fragments and the parent
 * app, in that order, and the first hit wins. The indexes store positions in entries_, so entries_
 * must not be reordered or resized after construction.
 */
#include "QuorvelCore/Guide/ProcessGuide.hpp"

#include "QuorvelCore/Guide/GuideChecks.hpp"
#include "QuorvelCore/Guide/GuideLanguage.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace quorvel {

namespace {

// Guide and translation files are a few hundred kilobytes; anything far larger is not one of ours.
constexpr std::uintmax_t maximumFileBytes = 32 * 1024 * 1024;

// The size is checked before anything is read, so an oversized file is refused without being
// loaded. An empty regular file gives an empty string, not null.
std::optional<std::string> readWholeFile(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    auto size = std::filesystem::file_size(path, error);
    if (error || size > maximumFileBytes)
        return std::nullopt;
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad())
        return std::nullopt;
    return text;
}

// Counts UTF-8 characters by skipping continuation bytes (those of the form 10xxxxxx), so a
// two-byte "é" counts as one.
size_t characterCount(std::string_view text)
{
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// std::string::find locates an empty fragment in any text, so an empty one is ruled out first;
// otherwise it would match every path.
bool contains(const std::string& text, const std::string& fragment)
{
    return !fragment.empty() && text.find(fragment) != std::string::npos;
}

std::optional<ProcessGuide::Translation> readTranslation(const std::filesystem::path& folder,
                                                         std::string_view language)
{
    // The tag is checked before it becomes part of a file name. For "de" the loop below tries
    // processes.de.json and then l10n/de.json; a file that reads but does not decode falls through
    // to the next.
    if (!isLanguageTag(language))
        return std::nullopt;
    std::string code(language);
    for (auto candidate : {folder / ("processes." + code + ".json"), folder / "l10n" / (code + ".json")}) {
        auto text = readWholeFile(candidate);
        if (!text)
            continue;
        if (auto translation = GuideTranslation::decode(*text))
            return translation;
    }
    return std::nullopt;
}

} // namespace

// Entries are walked in order, so each list in byName_ is ascending: a name listed by entries 3
// and 7 maps to {3, 7}, and entryForName treats the front as the default.
ProcessGuide::ProcessGuide(File file)
    : version_(file.version), updated_(std::move(file.updated)), entries_(std::move(file.entries))
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        const auto& match = entries_[i].match;
        for (const auto& name : match.names)
            byName_[name].push_back(i);
        // try_emplace leaves an existing key alone, so when two entries claim one bundle
        // identifier the earlier entry keeps it.
        for (const auto& bundleID : match.bundleIDs)
            byBundleID_.try_emplace(bundleID, i);
        for (const auto& fragment : match.pathContains)
            if (!fragment.empty())
                pathFragments_.push_back({fragment, i});
    }
    // entryForPath takes the first hit, so this order makes the most specific fragment win:
    // "/usr/libexec/" (13 characters) is tried before "/usr/" (5). The sort must be stable to keep
    // entry order among equal lengths.
    std::stable_sort(pathFragments_.begin(), pathFragments_.end(), [](const auto& a, const auto& b) {
        return characterCount(a.fragment) > characterCount(b.fragment);
    });
}

ProcessGuide::ProcessGuide(std::vector<GuideEntry> entries) : ProcessGuide(File{1, "", std::move(entries)}) {}

std::shared_ptr<const ProcessGuide> ProcessGuide::load(const std::filesystem::path& path, std::string* why)
{
    auto text = readWholeFile(path);
    if (!text) {
        if (why)
            *why = "cannot read " + path.string();
        return nullptr;
    }
    // The decoder receives `why` too, so a decoding failure is explained by it and not here.
    auto file = GuideFile::decode(*text, why);
    if (!file)
        return nullptr;
    return std::make_shared<const ProcessGuide>(std::move(*file));
}

const std::shared_ptr<const ProcessGuide>& ProcessGuide::empty()
{
    // A function-local static is initialised once even when threads race to the first call, and
    // the returned reference stays valid until the program exits.
    static const std::shared_ptr<const ProcessGuide> guide =
        std::make_shared<const ProcessGuide>(std::vector<GuideEntry>{});
    return guide;
}

std::vector<std::filesystem::path> ProcessGuide::candidateFiles()
{
    std::vector<std::filesystem::path> candidates;
    if (auto contents = Identifiers::bundleContents())
        candidates.push_back(*contents / "Resources" / "processes.json");
#ifdef QUORVEL_GUIDE_SOURCE_FALLBACK
    candidates.emplace_back(QUORVEL_GUIDE_SOURCE_FALLBACK);
#endif
    return candidates;
}

std::shared_ptr<const ProcessGuide> ProcessGuide::bundled(std::optional<std::string> language)
{
    return loadFirst(candidateFiles(), language ? *language : preferredGuideLanguage());
}

std::shared_ptr<const ProcessGuide>
ProcessGuide::loadFirst(const std::vector<std::filesystem::path>& candidates, std::string_view language)
{
    for (const auto& candidate : candidates) {
        auto text = readWholeFile(candidate);
        if (!text)
            continue;
        auto decoded = GuideFile::decode(*text);
        if (!decoded)
            continue;
        std::optional<Translation> translation;
        // Only the exact tag "en" skips the lookup; "en-GB" would still look for its own file. The
        // translation comes from the folder of the candidate that decoded, and without one the
        // guide is used as written.
        if (language != "en")
            translation = readTranslation(candidate.parent_path(), language);
        return std::make_shared<const ProcessGuide>(file(*decoded, translation ? &*translation : nullptr));
    }
    std::fputs("Quorvel: the process guide could not be loaded; every process will show the generic card\n",
               stderr);
    return empty();
}

ProcessGuide::File ProcessGuide::file(const File& file, const Translation* translation)
{
    return translatedGuideFile(file, translation);
}

// A name listed by one entry decides alone, whatever the path. When several entries share it, the
// first whose pathContains occurs in the path wins, and the lowest position is used if none does
// or there is no path.
std::optional<size_t> ProcessGuide::entryForName(std::string_view name,
                                                 const std::optional<std::string>& path) const
{
    auto found = byName_.find(name);
    if (found == byName_.end() && !path) {
        // Kernel threads carry their instance after a slash ("kworker/0:1-events", "irq/35-nvme0q1") and have
        // no executable, so the stem names them; a program with a path is never taken for one.
        size_t slash = name.find('/');
        // Requiring slash > 0 keeps a name that starts with a slash from being looked up by an
        // empty stem. "kworker/0:1-events" has its slash at 7 and is looked up as "kworker".
        if (slash != std::string_view::npos && slash > 0)
            found = byName_.find(name.substr(0, slash));
    }
    if (found == byName_.end())
        return std::nullopt;
    const auto& positions = found->second;
    if (positions.size() > 1 && path) {
        for (size_t position : positions)
            for (const auto& fragment : entries_[position].match.pathContains)
                if (contains(*path, fragment))
                    return position;
    }
    return positions.front();
}

std::optional<size_t> ProcessGuide::entryForBundleID(std::string_view bundleID) const
{
    auto found = byBundleID_.find(bundleID);
    if (found == byBundleID_.end())
        return std::nullopt;
    return found->second;
}

// The constructor dropped empty fragments and sorted the rest, so the first hit is also the
// longest one.
std::optional<size_t> ProcessGuide::entryForPath(const std::string& path) const
{
    for (const auto& pair : pathFragments_)
        if (path.find(pair.fragment) != std::string::npos)
            return pair.index;
    return std::nullopt;
}

std::optional<GuideMatch> ProcessGuide::match(std::string_view name, const std::optional<std::string>& path,
                                              const BundleIDProvider& bundleID,
                                              const std::optional<std::string>& appBundleID,
                                              const std::optional<std::string>& appName) const
{
    // This view points into the caller's string, so it may be used only during this call.
    std::string_view fillName = appName ? std::string_view(*appName) : name;
    auto matched = [&](size_t index, GuideMatch::Via via, std::optional<std::string> partOf = std::nullopt) {
        return GuideMatch{entries_[index].filling(fillName), via, std::move(partOf)};
    };

    if (auto index = entryForName(name, path))
        return matched(*index, GuideMatch::Via::name);
    // The provider runs only after the name has missed and when at least one entry lists a bundle
    // identifier, which spares the lookup for processes already found by name.
    if (!byBundleID_.empty() && bundleID) {
        if (auto own = bundleID())
            if (auto index = entryForBundleID(*own))
                return matched(*index, GuideMatch::Via::bundleID);
    }
    if (path)
        if (auto index = entryForPath(*path))
            return matched(*index, GuideMatch::Via::path);
    // Last resort: a helper with no entry of its own is described by the entry of the app it
    // belongs to. partOf carries the app's name, or the entry's belongsTo when no name was given.
    if (appBundleID)
        if (auto index = entryForBundleID(*appBundleID))
            return matched(*index, GuideMatch::Via::parentApp,
                           appName ? *appName : entries_[*index].belongsTo);
    return std::nullopt;
}

std::optional<GuideMatch> ProcessGuide::match(std::string_view name, const std::optional<std::string>& path,
                                              const std::optional<std::string>& bundleID,
                                              const std::optional<std::string>& appBundleID,
                                              const std::optional<std::string>& appName) const
{
    // The lambda captures by reference, which holds because the provider is used only while this
    // call runs.
    return match(name, path, BundleIDProvider([&bundleID] { return bundleID; }), appBundleID, appName);
}

// The pointer leads into entries_, so it is valid only as long as the guide itself.
const GuideEntry* ProcessGuide::entry(std::string_view id) const
{
    for (const auto& candidate : entries_)
        if (candidate.id == id)
            return &candidate;
    return nullptr;
}

std::vector<std::string> ProcessGuide::problems() const
{
    return guideProblems(entries_);
}

} // namespace quorvel
