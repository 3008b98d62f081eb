#pragma once
// The folder named by the "qv.renderWidgets" diagnostic, where the app leaves its widget pictures and the
// read-back line. The path comes from outside, so files are never written through a link: each one goes to a
// fresh temporary file in the folder that is then renamed over the old name, and a folder that is not ours
// (a link, someone else's, or one everyone may write to) is refused.

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel::DiagnosticFolder {

// A real folder (not a link) owned by this user that not everyone may write to. A folder shared with the
// user's own group is allowed: that is what a group-writable umask gives every new folder.
bool isOurs(const std::filesystem::path& folder);
// Makes `folder` with any missing parents, then answers isOurs.
bool prepare(const std::filesystem::path& folder);
// Replaces the file `name` in `folder` with `contents`; false when the folder is not ours or the write fails
// (the old file then stays as it was).
bool replace(const std::filesystem::path& folder, const std::string& name, std::string_view contents);

} // namespace quorvel::DiagnosticFolder
