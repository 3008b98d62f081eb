#include "QuorvelCore/ProcessDetails/ProcessDetails.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelCore/ProcessDetails/CommandLineMask.hpp"
#include "QuorvelCore/Signing/TrustReader.hpp"
#include "QuorvelShared/Json.hpp"

#include <climits>
#include <dirent.h>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace quorvel {

namespace {

constexpr size_t kMaxArgumentBytes = 1u << 20;

std::string processFolder(const std::string& procRoot, std::int32_t pid)
{
    return procRoot + "/" + std::to_string(pid);
}

} // namespace

ProcessDetails::Sources ProcessDetails::machine()
{
    Sources sources;
    sources.appUID = getuid();
    sources.signatureValidity = [](std::int32_t) { return std::optional<bool>(); };
    sources.trust = [](const std::string& path) { return TrustReader::shared().trust(path); };
    return sources;
}

ProcessDetails ProcessDetails::read(const ProcessSample& sample)
{
    static const Sources sources = machine();
    return read(sample, sources);
}

ProcessDetails ProcessDetails::read(const ProcessSample& sample, const Sources& sources)
{
    ProcessDetails details;
    // Another user's arguments and descriptors stay private unless the app runs as root, as they do where the
    // kernel guards them; /proc shows every process's arguments, so the rule is kept here.
    const bool readable = sample.uid == sources.appUID || sources.appUID == 0;
    if (auto counts = readable ? descriptors(sample.pid, sources.procRoot) : std::nullopt) {
        details.openFiles = counts->first;
        details.networkConnections = counts->second;
    }
    if (auto argv = readable ? arguments(sample.pid, sources.procRoot) : std::nullopt) {
        std::string line;
        for (const auto& argument : *argv)
            line += (line.empty() ? "" : " ") + argument;
        details.commandLine = std::move(line);
        details.shownCommandLine = CommandLineMask::maskedLine(*argv);
    }
    details.userName = userNameOf(sample.uid);
    details.isCurrentUser = sample.uid == sources.appUID;
    if (sample.startTime != 0)
        details.started = static_cast<double>(sample.startTime) / 1e6;
    if (sources.signatureValidity)
        details.signatureValid = sources.signatureValidity(sample.pid);
    if (!sample.path)
        details.trust = TrustInfo::unknown;
    else if (sources.trust)
        details.trust = sources.trust(*sample.path);
    return details;
}

std::string ProcessDetails::userNameOf(std::uint32_t uid)
{
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    for (int attempt = 0; attempt < 4; ++attempt) {
        passwd entry{};
        passwd* found = nullptr;
        int error = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        if (error == 0 && found && found->pw_name && found->pw_name[0] != '\0')
            return found->pw_name;
        break;
    }
    return std::to_string(uid);
}

std::optional<std::pair<int, int>> ProcessDetails::descriptors(std::int32_t pid, const std::string& procRoot)
{
    if (pid <= 0)
        return std::nullopt;
    const std::string folder = processFolder(procRoot, pid) + "/fd";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return std::nullopt; // exited, or another user's process
    int files = 0;
    int sockets = 0;
    int entries = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        ++entries;
        char target[PATH_MAX];
        ssize_t n = readlinkat(dirfd(dir), entry->d_name, target, sizeof target - 1);
        if (n <= 0)
            continue;
        std::string_view text(target, static_cast<size_t>(n));
        if (text.rfind("socket:", 0) == 0)
            ++sockets;
        else if (text.rfind("pipe:", 0) == 0 || text.rfind("anon_inode:", 0) == 0)
            continue; // pipes, event and timer descriptors are neither files nor connections
        else
            ++files;
    }
    closedir(dir);
    if (entries == 0)
        return std::nullopt; // nothing readable, as for a process that is gone
    return std::make_pair(files, sockets);
}

std::optional<std::vector<std::string>> ProcessDetails::arguments(std::int32_t pid,
                                                                  const std::string& procRoot)
{
    if (pid <= 0)
        return std::nullopt;
    auto bytes = sysfile::read(processFolder(procRoot, pid) + "/cmdline", kMaxArgumentBytes);
    if (!bytes || bytes->empty())
        return std::nullopt; // kernel threads have no arguments
    std::vector<std::string> argv;
    size_t start = 0;
    while (start < bytes->size()) {
        size_t end = bytes->find('\0', start);
        if (end == std::string::npos)
            end = bytes->size();
        argv.push_back(json::validUtf8(std::string_view(*bytes).substr(start, end - start)));
        start = end + 1;
    }
    if (argv.empty())
        return std::nullopt;
    return argv;
}

} // namespace quorvel
