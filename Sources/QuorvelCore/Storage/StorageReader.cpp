/*
 * Reads the mount table, sysfs, os-release and file system figures to describe volumes, and walks
 * folder trees to add up allocated space. Volume listing filters the mounts, keeps one per device
 * number, then fills in name, capacity and device kind. The breakdown picks the mount that holds
 * the home folder, fetches its figures and used bytes through the environment's callbacks and
 * hands them to a purely arithmetic overload. Paths the reader builds itself start with base(),
 * while the callbacks get the bare mount point. No result is kept between calls.
 */
#include "QuorvelCore/Storage/StorageReader.hpp"

#include "CSysInfo/CSysInfo.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace quorvel {

namespace {

constexpr int kMaxHolders = 512;

std::string lastComponent(const std::string& path)
{
    if (path == "/")
        return path;
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Labels in /dev/disk/by-label escape unsafe bytes as "\xHH".
std::string decodedLabel(const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // All four characters must be present, so a cut-off escape such as "\x2" is copied as it
        // stands. "My\x20Disk" becomes "My Disk": 0x20 is a space, and the index skips the three
        // characters after the backslash.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && std::isxdigit(name[i + 2]) &&
            std::isxdigit(name[i + 3])) {
            out += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string readFirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::optional<StorageReader::Figures> statvfsFigures(const std::string& path)
{
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0)
        return std::nullopt;
    StorageReader::Figures figures;
    figures.total = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
    auto available = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize);
    // f_bavail already leaves out the blocks kept for root. Both fields get it, so the clearable
    // part comes out as 0 with these figures.
    figures.availableImportant = available;
    figures.available = available;
    return figures;
}

// Sums the allocated size of regular files below folders without following links, staying on one file system
// when asked, and counting a file with several names once.
class AllocationWalk {
public:
    explicit AllocationWalk(std::optional<dev_t> device) : device_(device) {}

    std::uint64_t measure(const std::vector<std::string>& folders)
    {
        // The counters run on across calls, so each call returns only what it added. A file with
        // several names that an earlier call counted adds nothing to a later one.
        std::uint64_t before = bytes_;
        for (const auto& folder : folders) {
            int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                continue;
            struct stat info {};
            if (fstat(fd, &info) != 0 || (device_ && info.st_dev != *device_)) {
                close(fd);
                continue;
            }
            walk(fd);
        }
        return bytes_ - before;
    }

    std::uint64_t files() const { return files_; }

private:
    // Takes ownership of the descriptor: fdopendir hands it to the stream, which closedir closes,
    // and when fdopendir fails it is closed here. Recursion goes through descriptors and not
    // paths, so renaming a parent folder does not divert it.
    void walk(int folder)
    {
        DIR* dir = fdopendir(folder);
        if (!dir) {
            close(folder);
            return;
        }
        while (dirent* entry = readdir(dir)) {
            std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat info {};
            // Examining the link itself and not its target keeps links out of the sum: they are
            // neither regular files nor directories.
            if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (device_ && info.st_dev != *device_)
                continue; // another file system mounted here
            if (S_ISREG(info.st_mode)) {
                // Only files with more than one name are remembered, which keeps the set small.
                // The device is part of the key because inode numbers repeat between file systems.
                if (info.st_nlink > 1 && !linked_.insert({info.st_dev, info.st_ino}).second)
                    continue;
                // Linux counts st_blocks in 512-byte units whatever the file system's block size,
                // so a sparse file adds only what it occupies: 8 blocks are 4096 bytes.
                bytes_ += static_cast<std::uint64_t>(info.st_blocks) * 512;
                ++files_;
            } else if (S_ISDIR(info.st_mode)) {
                int child = openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child >= 0)
                    walk(child);
            }
        }
        closedir(dir);
    }

    std::optional<dev_t> device_;
    std::set<std::pair<dev_t, ino_t>> linked_;
    std::uint64_t bytes_ = 0;
    std::uint64_t files_ = 0;
};

// The value of PRETTY_NAME in os-release text: quotes removed, backslash escapes resolved.
std::optional<std::string> prettyName(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    for (int lines = 0; lines < 200 && std::getline(in, line); ++lines) {
        if (!line.starts_with("PRETTY_NAME="))
            continue;
        std::string value = line.substr(12, 200);
        // Quotes go only as a matching pair, and the length test stops a lone quote from counting
        // as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        std::string out;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // The backslash is dropped and the character after it kept, so \" yields a plain
            // quote; a backslash at the very end stays.
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            if (static_cast<unsigned char>(value[i]) >= 0x20)
                out += value[i];
        }
        if (!out.empty())
            return out;
    }
    return std::nullopt;
}

} // namespace

StorageReader::Environment StorageReader::machine()
{
    Environment environment;
    // A relative or missing HOME leaves the home empty, and the data volume is then the one
    // holding "/".
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        environment.home = home;
    environment.figures = statvfsFigures;
    environment.used = [](const std::string& path) { return csi_volume_used(path.c_str()); };
    environment.holders = [](const std::string& path, std::int32_t* pids, int capacity) {
        return csi_volume_holders(path.c_str(), pids, capacity);
    };
    return environment;
}

const std::vector<std::string>& StorageReader::systemMountPoints()
{
    static const std::vector<std::string> points = {"/", "/boot", "/boot/efi", "/efi", "/usr", "/var"};
    return points;
}

bool StorageReader::isBrowsable(const MountEntry& mount) const
{
    if (mount.mountPoint == "/")
        return true; // whatever a container mounts as its root is the startup volume
    if (MountTable::isPseudoFileSystem(mount.fileSystemType) || mount.root != "/")
        return false; // kernel interfaces, memory, layers, and bind mounts of a sub-folder
    // The system's own parts (boot and firmware partitions, a separate /usr or /var) are counted in the
    // breakdown, not offered as volumes, as the system volumes of other platforms are hidden.
    for (const auto& system : systemMountPoints())
        if (mount.mountPoint == system)
            return false;
    // The added slash limits matches to real subfolders: "/devel" is not under "/dev". Mounts
    // below /run/media/ pass although /run is hidden, because desktops mount removable disks
    // there.
    for (const char* hidden : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot", "/var/lib/docker"})
        if (mount.mountPoint == hidden || mount.mountPoint.starts_with(std::string(hidden) + "/"))
            if (!mount.mountPoint.starts_with("/run/media/"))
                return false;
    struct stat info {};
    std::string path = base() + mount.mountPoint;
    return stat(path.c_str(), &info) != 0 ||
           S_ISDIR(info.st_mode); // a bind-mounted single file is not a volume
}

std::optional<std::string> StorageReader::systemName() const
{
    if (auto name = prettyName(base() + "/etc/os-release"))
        return name;
    return prettyName(base() + "/usr/lib/os-release");
}

std::string StorageReader::volumeName(const MountEntry& mount) const
{
    // "/" is what holds the system, so a person knows it by the system's name.
    if (mount.mountPoint == "/")
        if (auto name = systemName())
            return *name;
    if (mount.source.starts_with("/dev/")) {
        const std::string device = lastComponent(mount.source);
        const std::string folder = base() + "/dev/disk/by-label";
        if (DIR* dir = opendir(folder.c_str())) {
            std::string label;
            while (dirent* entry = readdir(dir)) {
                if (entry->d_name[0] == '.')
                    continue;
                char target[PATH_MAX];
                // readlink adds no terminator, so the string is built from the returned length. A
                // link to "../../sda1" matches the source "/dev/sda1" by its last component,
                // "sda1".
                ssize_t n = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
                if (n > 0 && lastComponent(std::string(target, static_cast<size_t>(n))) == device) {
                    label = decodedLabel(entry->d_name);
                    break;
                }
            }
            closedir(dir);
            if (!label.empty())
                return label;
        }
    }
    return lastComponent(mount.mountPoint);
}

// Follows the sysfs link for major:minor to the device's folder, then reads the removable flag of
// the whole disk. Both results stay false when the link does not resolve; otherwise exactly one of
// them is true.
void StorageReader::deviceKind(const MountEntry& mount, bool& internal, bool& ejectable) const
{
    internal = false;
    ejectable = false;
    std::string link =
        base() + "/sys/dev/block/" + std::to_string(mount.major) + ":" + std::to_string(mount.minor);
    char resolved[PATH_MAX];
    if (!realpath(link.c_str(), resolved))
        return; // no block device: a network or virtual file system
    std::string device = resolved;
    std::string disk = device;
    // A partition's folder holds a "partition" file, while "removable" belongs to the disk, its
    // parent: ".../sda/sda1" becomes ".../sda".
    if (access((device + "/partition").c_str(), F_OK) == 0)
        disk = device.substr(0, device.find_last_of('/'));
    // USB hard disks often report removable as 0, so a USB part in the device path counts as well.
    ejectable = readFirstLine(disk + "/removable") == "1" || device.find("/usb") != std::string::npos;
    internal = !ejectable;
}

std::vector<VolumeInfo> StorageReader::volumes() const
{
    std::vector<VolumeInfo> volumes;
    std::set<std::pair<unsigned, unsigned>> seen;
    for (const auto& mount : MountTable::read(environment_.root)) {
        // The filter runs first, so a hidden mount does not claim its device number and a later
        // browsable mount of the same device can still be listed. Among browsable mounts of one
        // device the first wins.
        if (!isBrowsable(mount) || !seen.insert({mount.major, mount.minor}).second)
            continue;
        auto figures = environment_.figures ? environment_.figures(mount.mountPoint) : std::nullopt;
        if (!figures || figures->total < 1)
            continue;
        VolumeInfo volume;
        volume.name = volumeName(mount);
        volume.mountPoint = mount.mountPoint;
        volume.total = figures->total;
        volume.free = freeSpace(*figures);
        deviceKind(mount, volume.isInternal, volume.isEjectable);
        volume.isStartup = mount.mountPoint == "/";
        volumes.push_back(std::move(volume));
    }
    // The stable sort only moves the startup volume ahead; the others keep their mount order.
    std::stable_sort(volumes.begin(), volumes.end(),
                     [](const VolumeInfo& a, const VolumeInfo& b) { return a.isStartup && !b.isStartup; });
    return volumes;
}

std::uint64_t StorageReader::freeSpace(const Figures& figures)
{
    if (figures.availableImportant && *figures.availableImportant > 0)
        return static_cast<std::uint64_t>(*figures.availableImportant);
    return static_cast<std::uint64_t>(std::max<std::int64_t>(figures.available.value_or(0), 0));
}

std::optional<std::uint64_t> StorageReader::used(const std::string& mountPoint) const
{
    std::uint64_t bytes = environment_.used ? environment_.used(mountPoint) : 0;
    return bytes == 0 ? std::nullopt : std::optional<std::uint64_t>(bytes);
}

// For example, total 1000, used 600, both available figures 350, system 100 and apps 200 give free
// 350, reserved 1000 - 600 - 350 = 50, and files and data 600 - 300 = 300. With system and apps
// these add up to 1000.
StorageBreakdown StorageReader::breakdown(const Figures& data, std::uint64_t dataUsed,
                                          std::uint64_t systemFiles, std::optional<std::uint64_t> apps)
{
    StorageBreakdown result;
    result.total = data.total;
    result.apps = apps;
    result.free = static_cast<std::uint64_t>(std::max<std::int64_t>(data.availableImportant.value_or(0), 0));
    const std::uint64_t plain =
        static_cast<std::uint64_t>(std::max<std::int64_t>(data.available.value_or(0), 0));
    // Clearable space is a share of free, not an addition to it.
    result.clearable = result.free >= plain ? result.free - plain : 0;
    // Blocks kept back for root are neither used nor available to the person: a part of their own.
    result.reserved = data.total > dataUsed && data.total - dataUsed > plain ? data.total - dataUsed - plain : 0;
    result.macOS = systemFiles;
    const std::uint64_t taken = systemFiles + apps.value_or(0) + result.clearable;
    // The measured trees can exceed the used bytes, since the two are taken at different times;
    // the result then stops at 0 and does not wrap.
    result.filesAndData = dataUsed > taken ? dataUsed - taken : 0;
    return result;
}

// The pointer refers to an entry of the caller's vector, which must outlive it. Callers check for
// null before using it.
const MountEntry* StorageReader::dataVolume(const std::vector<MountEntry>& mounts) const
{
    return MountTable::holding(mounts, environment_.home.empty() ? "/" : environment_.home);
}

std::optional<StorageBreakdown> StorageReader::breakdown(std::optional<std::uint64_t> apps,
                                                         std::optional<std::uint64_t> systemFiles) const
{
    const auto mounts = MountTable::read(environment_.root);
    const MountEntry* data = dataVolume(mounts);
    if (!data || !environment_.figures)
        return std::nullopt;
    auto figures = environment_.figures(data->mountPoint);
    if (!figures || figures->total < 1)
        return std::nullopt;
    return breakdown(*figures, used(data->mountPoint).value_or(0), systemFiles.value_or(0), apps);
}

std::vector<std::int32_t> StorageReader::holders(const std::string& mountPoint) const
{
    std::vector<std::int32_t> buffer(kMaxHolders, 0);
    int count = environment_.holders ? environment_.holders(mountPoint, buffer.data(), kMaxHolders) : 0;
    // The callback's count is clamped to the buffer, so a negative or oversized one cannot lead to
    // reading outside it.
    count = std::clamp(count, 0, kMaxHolders);
    std::vector<std::int32_t> pids;
    std::set<std::int32_t> seen;
    for (int i = 0; i < count; ++i)
        if (buffer[i] > 0 && seen.insert(buffer[i]).second)
            pids.push_back(buffer[i]);
    return pids;
}

std::vector<std::string> StorageReader::appFolders() const
{
    const std::string& home = environment_.home;
    std::vector<std::string> folders = {base() + "/opt", base() + "/var/lib/flatpak", base() + "/snap"};
    if (!home.empty()) {
        folders.push_back(base() + home + "/.local/share/flatpak");
        folders.push_back(base() + home + "/Applications");
    }
    return folders;
}

std::vector<std::string> StorageReader::systemFolders() const
{
    std::vector<std::string> folders;
    for (const char* folder : {"/usr", "/boot", "/etc", "/var/lib/dpkg", "/var/lib/apt", "/var/cache/apt"})
        folders.push_back(base() + folder);
    return folders;
}

StorageReader::Installed StorageReader::measureInstalled() const
{
    const auto mounts = MountTable::read(environment_.root);
    const MountEntry* data = dataVolume(mounts);
    struct stat volume {};
    if (!data || stat((base() + data->mountPoint).c_str(), &volume) != 0)
        return {};
    AllocationWalk walk(volume.st_dev);
    Installed installed;
    // One walk measures both sets, system first: a file hard-linked into both counts as system and
    // is not added again under apps.
    installed.system = walk.measure(systemFolders());
    installed.apps = walk.measure(appFolders());
    installed.files = walk.files();
    return installed;
}

std::uint64_t StorageReader::measureApps(const std::vector<std::string>& folders)
{
    AllocationWalk walk(std::nullopt);
    return walk.measure(folders);
}

} // namespace quorvel
