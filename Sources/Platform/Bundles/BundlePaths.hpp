#pragma once
// Text rules that find the bundle holding an executable. Literal and case-sensitive on the path as given:
// nothing is resolved, and only the forms followed by a slash count (".app/", ".xpc/", ".appex/").

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::BundlePaths {

// The outermost ".app" bundle in the path (the first ".app/").
std::optional<std::string> outermostApp(std::string_view path);
// The innermost ".app" bundle in the path (the last ".app/").
std::optional<std::string> innermostApp(std::string_view path);
// The innermost bundle of the kinds app, XPC service and app extension; the longest candidate wins.
std::optional<std::string> innermostBundle(std::string_view path);
// True when the executable sits directly in the app's "Contents/MacOS/" folder.
bool isMainExecutable(std::string_view executablePath, std::string_view appPath);

} // namespace quorvel::BundlePaths
