/*
 * Answers the app questions from path text alone: three are forwarded to the BundlePaths
 * functions, and the main executable's path is joined from the app path and the declared name.
 */
#include "Platform/Bundles/AppPathRules.hpp"

#include "Platform/Bundles/BundlePaths.hpp"

namespace quorvel {

std::optional<std::string> BundleAppRules::outermostApp(std::string_view path) const
{
    return BundlePaths::outermostApp(path);
}

std::optional<std::string> BundleAppRules::innermostApp(std::string_view path) const
{
    return BundlePaths::innermostApp(path);
}

bool BundleAppRules::isMainExecutable(std::string_view executablePath, std::string_view appPath) const
{
    return BundlePaths::isMainExecutable(executablePath, appPath);
}

std::optional<std::string> BundleAppRules::mainExecutable(std::string_view appPath,
                                                          const BundleInfo& info) const
{
    if (!info.executable)
        return std::nullopt;
    // "/Applications/Foo.app" with executable "Foo" gives
    // "/Applications/Foo.app/Contents/MacOS/Foo"; the disk is not checked.
    return std::string(appPath) + "/Contents/MacOS/" + *info.executable;
}

} // namespace quorvel
