/*
 * Decides where a process comes from by trying the machine's records in a fixed order: special
 * pids, the cgroup unit, the audit login uid and last the range of the user's uid. The first
 * record that decides wins, and one that cannot be read passes the question on. The constructor
 * settles the root folder and the uid range; afterwards they are only read, while the proc files
 * are read afresh for each question.
 */
#include "Platform/Bundles/ProcessOrigin.hpp"

#include "Platform/Bundles/AppScope.hpp"
#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <charconv>

namespace quorvel {

namespace {

// Takes the whole text or nothing: "12a", "-1", an empty text and a value beyond 64 bits all give
// none.
std::optional<std::uint64_t> number(std::string_view text)
{
    text = TextParsing::trimmed(text);
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The value of a "KEY value" line of login.defs.
std::optional<std::uint64_t> loginDefsValue(std::string_view text, std::string_view key)
{
    while (!text.empty()) {
        std::string_view line = TextParsing::trimmed(TextParsing::takeLine(text));
        // A blank must follow the key, so a longer key that merely starts with it does not match.
        // The size test comes before the index that relies on it.
        if (!line.starts_with(key) || line.size() == key.size() || (line[key.size()] != ' ' && line[key.size()] != '\t'))
            continue;
        return number(line.substr(key.size()));
    }
    return std::nullopt;
}

} // namespace

ProcessOrigins::ProcessOrigins(std::string root) : root(std::move(root))
{
    // Paths are appended without a separator, so root must end in a slash: "" becomes "/" and
    // "/fixture" becomes "/fixture/".
    if (this->root.empty() || this->root.back() != '/')
        this->root += '/';
    if (std::optional<std::string> defs = sysfile::read(this->root + "etc/login.defs", 256 * 1024)) {
        std::optional<std::uint64_t> low = loginDefsValue(*defs, "UID_MIN");
        std::optional<std::uint64_t> high = loginDefsValue(*defs, "UID_MAX");
        // The limits are taken as a pair or the defaults stay. A minimum of 0 would make root a
        // login user, and the upper bound keeps both casts exact.
        if (low && high && *low > 0 && *low <= *high && *high < 0xFFFFFFFFull) {
            loginUidMin = static_cast<std::uint32_t>(*low);
            loginUidMax = static_cast<std::uint32_t>(*high);
        }
    }
}

std::string ProcessOrigins::procFile(std::int32_t pid, const char* name) const
{
    return root + "proc/" + std::to_string(pid) + "/" + name;
}

ProcessOrigin ProcessOrigins::originOfCgroup(std::string_view cgroupFile)
{
    std::string_view unit = AppScope::unitPath(cgroupFile);
    if (unit.starts_with("/user.slice"))
        return ProcessOrigin::userSession;
    if (unit.starts_with("/system.slice") || unit.starts_with("/init.scope"))
        return ProcessOrigin::systemService;
    return ProcessOrigin::unknown;
}

ProcessOrigin ProcessOrigins::origin(std::int32_t pid, std::int32_t ppid, std::uint32_t uid) const
{
    // kthreadd is pid 2 and the parent of every other kernel thread; pid 0 stands for the kernel itself.
    if (pid == 0 || pid == 2 || ppid == 2)
        return ProcessOrigin::kernel;
    if (pid == 1)
        return ProcessOrigin::init;
    if (pid < 0)
        return ProcessOrigin::unknown;
    if (std::optional<std::string> cgroup = sysfile::read(procFile(pid, "cgroup"), 64 * 1024)) {
        ProcessOrigin fromUnit = originOfCgroup(*cgroup);
        if (fromUnit != ProcessOrigin::unknown)
            return fromUnit;
    }
    // A login (console, ssh, display manager) stamps its audit login uid on everything started in it.
    if (std::optional<std::string> loginUid = sysfile::read(procFile(pid, "loginuid"), 64))
        if (std::optional<std::uint64_t> value = number(*loginUid); value && *value < 0xFFFFFFFFull)
            return ProcessOrigin::userSession;
    // Reached when loginuid is unreadable or unset (4294967295, the kernel's -1). With the default
    // range, uid 1000 counts as a person and 999 does not.
    if (isLoginUser(uid))
        return ProcessOrigin::userSession;
    return ProcessOrigin::unknown;
}

} // namespace quorvel
