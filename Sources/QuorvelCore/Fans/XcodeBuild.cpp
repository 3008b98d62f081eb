/*
 * Adds up the CPU use of build tools over all app groups and reports a build from one full core
 * upwards. A process counts by its name when its group is Xcode or contains xcodebuild, or by its
 * entry in the process guide whatever its group.
 */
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

const std::set<std::string>& buildToolEntries()
{
    static const std::set<std::string> ids = {
        "clang",  "gcc-driver", "gcc-cc1", "assembler", "linker", "make",   "ninja",      "cmake",
        "meson",  "ccache",     "bazel",   "cargo",     "rustc",  "go-compile", "gradle", "maven",
        "javac",  "kotlinc",    "swift-compiler"};
    return ids;
}

bool isBuilding(const std::vector<AppGroup>& groups, const GuideMatches& guide)
{
    double cores = 0;
    for (const AppGroup& group : groups) {
        bool isXcode = group.bundleID == "com.apple.dt.Xcode";
        // Looked up for the whole group first, because the tools may come before xcodebuild in the
        // list.
        bool hasXcodebuild = std::any_of(group.processes.begin(), group.processes.end(),
                                         [](const ProcessSample& p) { return p.name == "xcodebuild"; });
        for (const ProcessSample& process : group.processes) {
            bool xcodeTool = (isXcode || hasXcodebuild) && toolNames().count(process.name);
            auto match = guide.find(process.id());
            bool guideTool = match != guide.end() && buildToolEntries().count(match->second.entry.id);
            // One test for both routes, so a process that matches twice is added once. The reading
            // is a percentage of one core: tools at 60 and 50 make 1.1 cores and count as a build,
            // and a process without a reading adds nothing.
            if (xcodeTool || guideTool)
                cores += process.cpuOfOneCore.value_or(0) / 100;
        }
    }
    return cores >= 1;
}

} // namespace quorvel::XcodeBuild
