#include "Platform/Bundles/PlistDictionary.hpp"

#include <cstdint>
#include <cstdlib>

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

std::optional<std::string> plistText(plist_t dictionary, const char* key)
{
    plist_t node = plist_dict_get_item(dictionary, key);
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    char* value = nullptr;
    plist_get_string_val(node, &value);
    if (!value)
        return std::nullopt;
    std::string text = value;
    std::free(value);
    return text;
}

} // namespace quorvel
