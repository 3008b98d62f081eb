// Parses arbitrary bytes as a property list (XML or binary) and reads every text the bundle and startup
// readers take from one, the way they take them.
#include "Platform/Bundles/PlistDictionary.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quorvel::PlistPointer dictionary =
        quorvel::plistDictionary(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!dictionary)
        return 0;
    for (const char* key : {"CFBundleName", "CFBundleDisplayName", "CFBundleIdentifier", "CFBundleExecutable",
                            "Label", "Program", "LSUIElement"})
        (void)quorvel::plistText(dictionary.get(), key);
    if (plist_t list = plist_dict_get_item(dictionary.get(), "ProgramArguments");
        list && plist_get_node_type(list) == PLIST_ARRAY)
        for (std::uint32_t i = 0; i < plist_array_get_size(list); ++i)
            (void)quorvel::plistString(plist_array_get_item(list, i));
    return 0;
}
