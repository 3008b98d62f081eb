/*
 * Builds the facts of an app bundle from its Info.plist and keeps each answer in a cache guarded
 * by a mutex. A lookup tries the cache first and on a miss reads the disk with the lock released.
 * The name comes from the plist or, failing that, from the folder. A path that exists without a
 * usable plist still gets facts holding just that name, while a path that does not exist gets
 * none.
 */
#include "Platform/Bundles/DiskBundleInfoProvider.hpp"

#include "Platform/Bundles/PlistDictionary.hpp"
#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <plist/plist.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <iterator>
#include <vector>

namespace quorvel {

namespace {

// Info.plist files are a few kilobytes; anything far larger is not one.
constexpr std::size_t maxPlistBytes = 16 * 1024 * 1024;

// Missing is false; a Boolean is itself; a number is true when not zero; a text is true when it is "1" or,
// lower-cased, "yes" or "true". Everything else is false.
bool flagValue(plist_t dictionary, const char* key)
{
    plist_t node = plist_dict_get_item(dictionary, key);
    if (!node)
        return false;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value != 0;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return value != 0;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value != 0;
    }
    case PLIST_STRING: {
        // A text that plistText refuses, such as one holding a NUL, counts as empty and so as
        // false.
        std::string text = plistText(dictionary, key).value_or("");
        if (text == "1")
            return true;
        // Lowered by hand for ASCII alone, so the process locale has no say in it.
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text == "yes" || text == "true";
    }
    default:
        return false;
    }
}

// The last path component without its extension.
std::string fallbackName(std::string bundlePath)
{
    // Trailing slashes go first so that the last component is the folder's name: "/Apps/Foo.app/"
    // gives "Foo". A lone "/" is kept.
    while (bundlePath.size() > 1 && bundlePath.back() == '/')
        bundlePath.pop_back();
    return std::string(TextParsing::withoutExtension(TextParsing::lastComponent(bundlePath)));
}

} // namespace

std::string DiskBundleInfoProvider::cleanedName(std::string_view name)
{
    // The value is negative for ill-formed UTF-8. The offsets count bytes in the name, end
    // exclusive, so the result can copy the original bytes without encoding them again.
    struct Scalar {
        UChar32 value;
        size_t begin;
        size_t end;
    };
    std::vector<Scalar> kept;
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    int32_t length = static_cast<int32_t>(name.size());
    int32_t offset = 0;
    while (offset < length) {
        int32_t begin = offset;
        UChar32 scalar = 0;
        // Moves offset past at least one byte even on ill-formed input, so the loop ends.
        U8_NEXT(bytes, offset, length, scalar);
        if (scalar >= 0 && u_charType(scalar) == U_FORMAT_CHAR)
            continue;
        kept.push_back({scalar, static_cast<size_t>(begin), static_cast<size_t>(offset)});
    }
    // u_isblank: tabs and the space separators (Zs), not line breaks.
    size_t first = 0;
    size_t last = kept.size();
    // Format characters are already gone, so a blank hidden behind one is trimmed too. An
    // ill-formed sequence stops the trimming, as it will show as a replacement character.
    while (first < last && kept[first].value >= 0 && u_isblank(kept[first].value))
        ++first;
    while (last > first && kept[last - 1].value >= 0 && u_isblank(kept[last - 1].value))
        --last;
    std::string result;
    for (size_t i = first; i < last; ++i) {
        if (kept[i].value < 0)
            result += "\xEF\xBF\xBD"; // ill-formed UTF-8 becomes U+FFFD
        else
            result.append(name.substr(kept[i].begin, kept[i].end - kept[i].begin));
    }
    return result;
}

std::optional<BundleInfo> DiskBundleInfoProvider::read(const std::string& bundlePath)
{
    std::string name = fallbackName(bundlePath);
    std::optional<std::string> content =
        sysfile::readWhole(bundlePath + "/Contents/Info.plist", maxPlistBytes);
    // A file that could not be read is treated like an empty one. The owner must outlive root,
    // which only borrows the tree.
    PlistPointer owner = plistDictionary(content ? std::string_view(*content) : std::string_view());
    if (plist_t root = owner.get()) {
        BundleInfo info;
        std::optional<std::string> displayName = plistText(root, "CFBundleDisplayName");
        // An empty display name counts as a missing one.
        info.name = cleanedName(displayName && !displayName->empty() ? *displayName : name);
        info.bundleID = plistText(root, "CFBundleIdentifier");
        info.executable = plistText(root, "CFBundleExecutable");
        info.isAgent = flagValue(root, "LSUIElement") || flagValue(root, "LSBackgroundOnly");
        return info;
    }
    if (!sysfile::exists(bundlePath))
        return std::nullopt;
    return BundleInfo{name, std::nullopt, std::nullopt, false};
}

std::optional<BundleInfo> DiskBundleInfoProvider::info(const std::string& bundlePath)
{
    {
        std::lock_guard guard(lock);
        auto found = cache.find(bundlePath);
        if (found != cache.end())
            return found->second;
    }
    // Read without the lock, so a slow disk does not hold up lookups of other paths. Two threads
    // that miss the same path at once both read it, and the later result stays.
    std::optional<BundleInfo> result = read(bundlePath);
    std::lock_guard guard(lock);
    cache[bundlePath] = result;
    return result;
}

} // namespace quorvel
