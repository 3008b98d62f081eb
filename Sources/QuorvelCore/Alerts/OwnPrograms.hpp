#pragma once
// The app's own programs and startup entries. The person installed them with the app, so no alert is ever
// about them: the widget host starting from a home folder, or the app's own login entry, is not news.
//
// Recognised by exact executable path inside the app's own bundle, never by name, so a program that merely
// calls itself "QuorvelWidgets", or an entry that borrows the app's label but starts something else, is judged
// like any other.

#include "QuorvelCore/Startup/StartupItem.hpp"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace quorvel {

struct OwnPrograms {
    // Exact paths of the app, the helper, the companion tool, the widget host and the shortcut command.
    std::set<std::string> paths;

    // The programs of the bundle whose "Contents" folder is `contents`; none for an empty path.
    static OwnPrograms inBundle(const std::filesystem::path& contents);

    // Whether `executable` is one of the app's own programs.
    bool runs(std::string_view executable) const;
    // Whether `item` is the app's own login entry or one of its helper's units: a label of the app's own that
    // starts one of its own programs (or, for the helper's socket unit, starts no program).
    bool starts(const StartupItem& item) const;

    friend bool operator==(const OwnPrograms&, const OwnPrograms&) = default;
};

} // namespace quorvel
