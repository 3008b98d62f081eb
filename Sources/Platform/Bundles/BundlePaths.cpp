/*
 * Finds bundles in a path by plain text search, without touching the disk. The search functions
 * share one helper that cuts the path just after the bundle's extension, so results carry no
 * trailing slash.
 */
#include "Platform/Bundles/BundlePaths.hpp"

#include <array>

namespace quorvel::BundlePaths {

namespace {

// The path up to an occurrence of `suffix` ("<x>/"), with the suffix kept but its slash dropped.
std::string bundleUpTo(std::string_view path, size_t position, std::string_view suffix)
{
    // For "/A/B.app/Contents" the position is 4, so "/A/B" and ".app" join to "/A/B.app".
    return std::string(path.substr(0, position)) + std::string(suffix.substr(0, suffix.size() - 1));
}

} // namespace

std::optional<std::string> outermostApp(std::string_view path)
{
    size_t position = path.find(".app/");
    if (position == std::string_view::npos)
        return std::nullopt;
    return bundleUpTo(path, position, ".app/");
}

std::optional<std::string> innermostApp(std::string_view path)
{
    size_t position = path.rfind(".app/");
    if (position == std::string_view::npos)
        return std::nullopt;
    return bundleUpTo(path, position, ".app/");
}

std::optional<std::string> innermostBundle(std::string_view path)
{
    static constexpr std::array<std::string_view, 3> suffixes{".app/", ".xpc/", ".appex/"};
    std::optional<std::string> best;
    for (std::string_view suffix : suffixes) {
        size_t position = path.rfind(suffix);
        if (position == std::string_view::npos)
            continue;
        std::string candidate = bundleUpTo(path, position, suffix);
        // Candidates are all prefixes of the same path, so the longer one is the more deeply
        // nested.
        if (!best || candidate.size() > best->size())
            best = std::move(candidate);
    }
    return best;
}

bool isMainExecutable(std::string_view executablePath, std::string_view appPath)
{
    constexpr std::string_view folder = "/Contents/MacOS/";
    // This length check must come first: substr throws when its start lies past the end.
    if (executablePath.size() < appPath.size() + folder.size())
        return false;
    if (executablePath.substr(0, appPath.size()) != appPath)
        return false;
    if (executablePath.substr(appPath.size(), folder.size()) != folder)
        return false;
    // A further slash means a subfolder, so "Contents/MacOS/helpers/tool" does not count.
    return executablePath.substr(appPath.size() + folder.size()).find('/') == std::string_view::npos;
}

} // namespace quorvel::BundlePaths
