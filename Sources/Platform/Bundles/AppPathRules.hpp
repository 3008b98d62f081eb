#pragma once
// How the grouper finds the app that holds an executable. `BundleAppRules` are the literal bundle rules
// (".app/" in the path); `DesktopAppRules` add the Linux form of an app (desktop entries and the app unit
// of a process's cgroup) behind the same questions.

#include "Platform/Bundles/BundleInfo.hpp"
#include "Platform/Bundles/ProcessOrigin.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

class AppPathRules {
public:
    virtual ~AppPathRules() = default;
    virtual std::optional<std::string> outermostApp(std::string_view path) const = 0;
    virtual std::optional<std::string> innermostApp(std::string_view path) const = 0;
    virtual bool isMainExecutable(std::string_view executablePath, std::string_view appPath) const = 0;
    // The path of the app's main executable, when the app names one.
    virtual std::optional<std::string> mainExecutable(std::string_view appPath,
                                                      const BundleInfo& info) const = 0;
    // The app a running process was started as, when the platform records it apart from paths.
    virtual std::optional<std::string> appOfProcess(std::int32_t pid) const = 0;
    // Where a process comes from, on a platform whose file folders cannot tell the system's own work from a
    // person's programs; none where the folder of a process's file decides.
    virtual std::optional<ProcessOrigin> originOf(std::int32_t, std::int32_t, std::uint32_t) const
    {
        return std::nullopt;
    }
    // The uid belongs to a person who logs in (only meaningful where originOf answers).
    virtual bool isLoginUser(std::uint32_t) const { return false; }
};

class BundleAppRules final : public AppPathRules {
public:
    std::optional<std::string> outermostApp(std::string_view path) const override;
    std::optional<std::string> innermostApp(std::string_view path) const override;
    bool isMainExecutable(std::string_view executablePath, std::string_view appPath) const override;
    std::optional<std::string> mainExecutable(std::string_view appPath,
                                              const BundleInfo& info) const override;
    std::optional<std::string> appOfProcess(std::int32_t) const override { return std::nullopt; }
};

} // namespace quorvel
