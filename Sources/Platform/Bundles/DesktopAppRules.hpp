#pragma once
// The bundle rules first, then the desktop apps of this machine: an executable inside an app's own folder,
// an app's executable itself, a process name equal to an app's window class, and the app unit of the
// process's cgroup. An app without an executable of its own is reached only through its unit, so every
// member of it counts as a main process; so does every member of an app whose executable is a wrapper
// script, as the program it starts runs under another name. Processes are placed by their unit, login
// session and user, not by their file's folder.

#include "Platform/Bundles/AppPathRules.hpp"
#include "Platform/Bundles/DesktopAppCatalog.hpp"

#include <memory>

namespace quorvel {

class DesktopAppRules final : public AppPathRules {
public:
    // `procRoot` is the folder that holds "proc" ("/" on the live machine).
    DesktopAppRules(std::shared_ptr<const DesktopAppCatalog> catalog, std::string procRoot = "/");

    std::optional<std::string> outermostApp(std::string_view path) const override;
    std::optional<std::string> innermostApp(std::string_view path) const override;
    bool isMainExecutable(std::string_view executablePath, std::string_view appPath) const override;
    std::optional<std::string> mainExecutable(std::string_view appPath,
                                              const BundleInfo& info) const override;
    std::optional<std::string> appOfProcess(std::int32_t pid) const override;
    std::optional<ProcessOrigin> originOf(std::int32_t pid, std::int32_t ppid,
                                          std::uint32_t uid) const override;
    bool isLoginUser(std::uint32_t uid) const override { return origins.isLoginUser(uid); }

private:
    std::shared_ptr<const DesktopAppCatalog> catalog;
    std::string procRoot;
    ProcessOrigins origins;
    BundleAppRules bundles;

    std::optional<std::string> desktopApp(std::string_view path, bool outermost) const;
};

} // namespace quorvel
