/*
 * Finds the app that a path or a process belongs to. Path lookups ask the bundle rules first and
 * fall back to the shared desktop catalog, except that mainExecutable asks the catalog first. Apps
 * are named by bundle path throughout, so what one method returns can be passed as appPath to
 * another. Lookups by pid read the process's records under procRoot instead of its file path.
 */
#include "Platform/Bundles/DesktopAppRules.hpp"

#include "Platform/Bundles/AppScope.hpp"

namespace quorvel {

// The parameter is already moved from when origins is built, so origins copies the member; this
// relies on procRoot being declared before origins.
DesktopAppRules::DesktopAppRules(std::shared_ptr<const DesktopAppCatalog> catalog, std::string procRoot)
    : catalog(std::move(catalog)), procRoot(std::move(procRoot)), origins(this->procRoot)
{
}

std::optional<std::string> DesktopAppRules::desktopApp(std::string_view path, bool outermost) const
{
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    if (const DesktopApp* app = catalog->appFolderHolding(path, outermost))
        return app->bundlePath;
    if (const DesktopApp* app = catalog->appWithExecutable(path))
        return app->bundlePath;
    // The path starts with a slash, so the search finds one: "/opt/foo/Foo" is looked up as "Foo".
    if (const DesktopApp* app = catalog->appWithWindowClass(path.substr(path.find_last_of('/') + 1)))
        return app->bundlePath;
    return std::nullopt;
}

std::optional<std::string> DesktopAppRules::outermostApp(std::string_view path) const
{
    if (auto app = bundles.outermostApp(path))
        return app;
    return desktopApp(path, true);
}

std::optional<std::string> DesktopAppRules::innermostApp(std::string_view path) const
{
    if (auto app = bundles.innermostApp(path))
        return app;
    return desktopApp(path, false);
}

bool DesktopAppRules::isMainExecutable(std::string_view executablePath, std::string_view appPath) const
{
    if (bundles.isMainExecutable(executablePath, appPath))
        return true;
    const DesktopApp* app = catalog->appAtBundlePath(appPath);
    if (!app)
        return false;
    if (!app->executable || app->wrapper)
        return true;
    return *app->executable == executablePath;
}

std::optional<std::string> DesktopAppRules::mainExecutable(std::string_view appPath,
                                                           const BundleInfo& info) const
{
    // A catalog hit is final, even when the app has no executable of its own and the answer is
    // none.
    if (const DesktopApp* app = catalog->appAtBundlePath(appPath))
        return app->executable;
    return bundles.mainExecutable(appPath, info);
}

std::optional<std::string> DesktopAppRules::appOfProcess(std::int32_t pid) const
{
    for (const std::string& id : AppScope::candidateIDs(procRoot, pid))
        if (const DesktopApp* app = catalog->appWithID(id))
            return app->bundlePath;
    return std::nullopt;
}

std::optional<ProcessOrigin> DesktopAppRules::originOf(std::int32_t pid, std::int32_t ppid, std::uint32_t uid) const
{
    return origins.origin(pid, ppid, uid);
}

} // namespace quorvel
