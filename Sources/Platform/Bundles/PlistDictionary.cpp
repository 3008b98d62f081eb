#include "Platform/Bundles/PlistDictionary.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quorvel {

PlistPointer plistDictionary(std::string_view bytes)
{
    if (bytes.empty() || bytes.size() > UINT32_MAX)
        return nullptr;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    PlistPointer owner(root);
    if (!owner || plist_get_node_type(root) != PLIST_DICT)
        return nullptr;
    return owner;
}

std::optional<std::string> plistString(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    // Read with its length: a binary list can hold a NUL inside a text, on which libplist's copying getter
    // aborts the process. Such a text is no name, path or label we could use.
    std::uint64_t length = 0;
    const char* value = plist_get_string_ptr(node, &length);
    if (!value || std::memchr(value, '\0', length) != nullptr)
        return std::nullopt;
    return std::string(value, length);
}

std::optional<std::string> plistText(plist_t dictionary, const char* key)
{
    return plistString(plist_dict_get_item(dictionary, key));
}

} // namespace quorvel
