#include "QuorvelCore/ProcessDetails/ProcessDetails.hpp"

#include "Platform/SysFiles/SysFile.hpp"
#include "QuorvelCore/ProcessDetails/CommandLineMask.hpp"
#include "QuorvelCore/Signing/TrustReader.hpp"
#include "QuorvelShared/Json.hpp"

#include <climits>
#include <dirent.h>
#include <pwd.h>
#include <string_view>
#include <tuple>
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
    sources.signatureValidity = [](std::int32_t pid, const std::string& path) {
        // The running code, even when a newer file has replaced it on disk since it started.
        return TrustReader::matchesPackage(path, "/proc/" + std::to_string(pid) + "/exe");
    };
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
    std::tie(details.sandbox, details.sandboxApp) = sandboxOf(sample.pid, sample.path, sources.procRoot);
    if (details.sandbox != Sandbox::none) {
        details.trust = details.sandboxApp ? sandboxTrust(details.sandbox, *details.sandboxApp) : TrustInfo::unknown;
        return details;
    }
    if (sources.signatureValidity && sample.path)
        details.signatureValid = sources.signatureValidity(sample.pid, *sample.path);
    if (!sample.path)
        details.trust = TrustInfo::unknown;
    else if (sources.trust)
        details.trust = sources.trust(*sample.path);
    return details;
}

namespace {

// App ids and snap names are plain reverse-DNS or lowercase names; anything else is not taken as one.
bool isAppName(std::string_view name)
{
    return !name.empty() && name.size() <= 255 &&
           name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") ==
               std::string_view::npos;
}

// "name=" of the [Application] group of a .flatpak-info file.
std::optional<std::string> flatpakAppID(std::string_view info)
{
    bool inApplication = false;
    while (!info.empty()) {
        const std::size_t end = std::min(info.find('\n'), info.size());
        const std::string_view line = sysfile::trim(info.substr(0, end));
        info.remove_prefix(std::min(end + 1, info.size()));
        if (line.starts_with('['))
            inApplication = line == "[Application]";
        else if (inApplication && line.starts_with("name="))
            return isAppName(line.substr(5)) ? std::optional<std::string>(line.substr(5)) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::pair<ProcessDetails::Sandbox, std::optional<std::string>>
ProcessDetails::sandboxOf(std::int32_t pid, const std::optional<std::string>& path, const std::string& procRoot)
{
    if (auto info = sysfile::read(processFolder(procRoot, pid) + "/root/.flatpak-info", 64 * 1024))
        return {Sandbox::flatpak, flatpakAppID(*info)};
    // "/snap/<name>/<revision>/…": the read-only image snapd mounted.
    constexpr std::string_view snaps = "/snap/";
    if (path && path->starts_with(snaps)) {
        const std::string_view rest = std::string_view(*path).substr(snaps.size());
        const std::string_view name = rest.substr(0, rest.find('/'));
        if (name != "bin" && isAppName(name) && rest.size() > name.size())
            return {Sandbox::snap, std::string(name)};
    }
    return {Sandbox::none, std::nullopt};
}

TrustInfo ProcessDetails::sandboxTrust(Sandbox sandbox, const std::string& app)
{
    TrustInfo trust;
    trust.kind = TrustInfo::Kind::developerID;
    trust.identifier = app;
    trust.signer = sandbox == Sandbox::flatpak ? "Flatpak" : "Snap";
    trust.sandboxed = true;
    return trust;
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
