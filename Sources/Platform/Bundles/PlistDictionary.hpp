#pragma once
// Property lists (XML or binary) read with libplist: the top-level dictionary, owned, and its text values.

#include <plist/plist.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPointer = std::unique_ptr<void, PlistFree>;

// The property list in `bytes` when its top level is a dictionary; empty for no bytes, anything that does not
// parse, or another top level.
PlistPointer plistDictionary(std::string_view bytes);

// The text of a string node; absent for any other node, and for a text holding a NUL.
std::optional<std::string> plistString(plist_t node);

// The text under `key`; absent when the key is missing or holds anything but a text (or a text with a NUL).
std::optional<std::string> plistText(plist_t dictionary, const char* key);

} // namespace quorvel
