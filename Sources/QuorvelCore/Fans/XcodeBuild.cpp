#include "QuorvelCore/Fans/XcodeBuild.hpp"

#include <algorithm>

namespace quorvel::XcodeBuild {

const std::set<std::string>& toolNames()
{
    static const std::set<std::string> names = {
        "swift-frontend", "swift-driver", "swiftc",  "clang",       "clang++",    "ld",          "ld64",
        "XCBBuildService", "SWBBuildService", "ibtool", "actool", "xcodebuild", "swift-build",
        "builtin-swiftStdLibTool"};
    return names;
}

bool isBuilding(const std::vector<AppGroup>& groups)
{
    double cores = 0;
    for (const AppGroup& group : groups) {
        bool isXcode = group.bundleID == "com.apple.dt.Xcode";
        bool hasXcodebuild = std::any_of(group.processes.begin(), group.processes.end(),
                                         [](const ProcessSample& p) { return p.name == "xcodebuild"; });
        for (const ProcessSample& process : group.processes) {
            if (!toolNames().count(process.name))
                continue;
            if (isXcode || hasXcodebuild)
                cores += process.cpuOfOneCore.value_or(0) / 100;
        }
    }
    return cores >= 1;
}

} // namespace quorvel::XcodeBuild
