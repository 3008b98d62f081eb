/*
 * Works out where this user's files live, finds the running program and its bundle, and creates or
 * vets folders before they are used. The folder getters build on baseFolders at each call, so a
 * changed environment or override shows at once; the override is the one piece of shared state and
 * has its own lock. ensurePrivateDirectory makes folders and checks their owner and mode, while
 * followOwnLinks walks a path one component at a time and resolveOwnFolder adds the checks for an
 * existing folder. Refusals come back as false or an absent value, with the reason in whyNot when
 * the caller passed one.
 */
#include "QuorvelShared/Identifiers.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::Identifiers {

namespace {

// Held whenever overridden is read or replaced.
std::mutex overrideMutex;
std::optional<BaseFolders> overridden;

} // namespace

std::optional<std::filesystem::path> homeFolder()
{
    // An unset, empty or relative HOME falls through to the password database.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    // getpwuid_r puts the strings of the entry in this buffer, so pw_dir must be copied into a
    // path before the buffer goes.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error for getpwuid_r: it returns 0 and leaves found null, so
    // both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return std::nullopt;
}

std::filesystem::path xdgFolder(const char* variable, const std::filesystem::path& home,
                                std::string_view fallback)
{
    // With home /home/u and fallback .config, an unset, empty or relative variable gives
    // /home/u/.config.
    if (variable && variable[0] == '/')
        return variable;
    return home / fallback;
}

BaseFolders baseFolders()
{
    {
        // The lock covers only the copy of the override; the environment is read after it is
        // released.
        std::lock_guard lock(overrideMutex);
        if (overridden)
            return *overridden;
    }
    // Without any home folder the fallbacks land under the root, as /.local/share.
    std::filesystem::path home = homeFolder().value_or("/");
    return BaseFolders{xdgFolder(std::getenv("XDG_DATA_HOME"), home, ".local/share"),
                       xdgFolder(std::getenv("XDG_CONFIG_HOME"), home, ".config")};
}

void overrideBaseFolders(std::optional<BaseFolders> folders)
{
    std::lock_guard lock(overrideMutex);
    overridden = std::move(folders);
}

std::filesystem::path supportDirectory()
{
    return baseFolders().dataHome / "Quorvel";
}

std::filesystem::path historyDatabase()
{
    return supportDirectory() / "history.sqlite";
}

std::filesystem::path sharedDirectory()
{
    return supportDirectory() / "shared";
}

std::filesystem::path configDirectory()
{
    return baseFolders().configHome / "Quorvel";
}

std::optional<std::filesystem::path> ownExecutable()
{
    std::vector<char> buffer(4096);
    // readlink adds no terminator and cuts a long path silently, so a completely filled buffer is
    // treated as a failure below.
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size())
        return std::nullopt;
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return std::filesystem::path(path);
}

std::optional<std::filesystem::path> bundleContents(const std::filesystem::path& executable)
{
    // For /x/Quorvel.app/Contents/MacOS/tool, folder ends in MacOS and contents in Contents, and
    // both names must match.
    std::filesystem::path folder = executable.parent_path();
    std::filesystem::path contents = folder.parent_path();
    std::string kind = folder.filename().string();
    if (contents.filename() != "Contents" || (kind != "MacOS" && kind != "Helpers" && kind != "PlugIns"))
        return std::nullopt;
    return contents;
}

std::optional<std::filesystem::path> bundleContents()
{
    auto executable = ownExecutable();
    return executable ? bundleContents(*executable) : std::nullopt;
}

std::optional<std::filesystem::path> buildTreeBundleContents()
{
    auto executable = ownExecutable();
    if (!executable)
        return std::nullopt;
    // A program at /src/build/bin/tool looks for /src/build/Quorvel.app/Contents.
    std::filesystem::path contents = executable->parent_path().parent_path() / "Quorvel.app" / "Contents";
    // With an error code the check doesn't throw; a path that can't be examined counts as no
    // bundle.
    std::error_code ignored;
    if (!std::filesystem::is_directory(contents, ignored))
        return std::nullopt;
    return contents;
}

namespace {

// Returns false whether or not a reason is wanted, so a failing check can return this call
// directly.
bool refuse(std::string* whyNot, const std::filesystem::path& folder, const char* reason)
{
    if (whyNot)
        *whyNot = folder.string() + " " + reason;
    return false;
}

// Whether `folder` lies strictly below `base`, comparing whole components.
bool isBelow(const std::filesystem::path& folder, const std::filesystem::path& base)
{
    // An empty base would match as the beginning of any path.
    if (base.empty())
        return false;
    // The base must be used up and the folder must have a component left: /data/ab is not below
    // /data/a, and /data/a is not below itself.
    auto [baseEnd, folderAt] = std::mismatch(base.begin(), base.end(), folder.begin(), folder.end());
    return baseEnd == base.end() && folderAt != folder.end();
}

// The support folder and every folder of ours between it and `folder` (all those strictly below the user's
// data folder); empty when `folder` lies elsewhere.
std::vector<std::filesystem::path> supportFolders(const std::filesystem::path& folder)
{
    std::filesystem::path base = baseFolders().dataHome.lexically_normal();
    if (base.has_parent_path() && base.filename().empty())
        base = base.parent_path(); // a trailing slash
    std::vector<std::filesystem::path> chain;
    // Putting each parent in front orders the chain from the outside in: with base /d,
    // /d/Quorvel/shared gives /d/Quorvel, then /d/Quorvel/shared.
    for (std::filesystem::path up = folder; isBelow(up, base); up = up.parent_path())
        chain.insert(chain.begin(), up);
    return chain;
}

// Opens `folder` without following a link in its last component and checks that it is a folder of this
// user, narrowed to 0700 through the open descriptor.
bool checkOwnFolder(const std::filesystem::path& folder, std::string* whyNot)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // The failed open alone doesn't tell a link from a missing folder, so lstat is asked to
        // choose the reason.
        struct stat info {};
        if (lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return refuse(whyNot, folder, "is a link");
        return refuse(whyNot, folder, "is not a folder");
    }
    // Owner and mode are taken from the descriptor, so they belong to the folder that was opened
    // even if the path is renamed meanwhile.
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    if (ok && info.st_uid != geteuid()) {
        close(fd);
        return refuse(whyNot, folder, "belongs to another user");
    }
    // Any group or other bit counts: 0755 leaves 055 here, while 0700 leaves nothing.
    if (ok && (info.st_mode & 077) != 0)
        fchmod(fd, 0700);
    close(fd);
    return ok || refuse(whyNot, folder, "is not a folder");
}

// Any other folder (settings, one named on the command line): a folder of ours made wider by hand or by an
// older version is narrowed; a shared folder such as /tmp (sticky, or someone else's) is never touched.
bool checkOtherFolder(const std::filesystem::path& folder, std::string* whyNot)
{
    struct stat info {};
    // Unlike checkOwnFolder this follows links, so a link to a folder is accepted and its target
    // is examined.
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return refuse(whyNot, folder, "is not a folder");
    if ((info.st_mode & 077) != 0 && info.st_uid == geteuid() && (info.st_mode & S_ISVTX) == 0)
        chmod(folder.c_str(), 0700);
    return true;
}

// Climbs to the nearest ancestor that exists, then makes the missing folders on the way back down.
// On failure errno still holds the mkdir error, which the caller puts in its message.
bool createFolders(const std::filesystem::path& folder)
{
    struct stat info {};
    if (lstat(folder.c_str(), &info) == 0)
        return true; // whatever is there is checked by the caller
    std::filesystem::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !createFolders(parent))
        return false;
    // Another process may make the folder after the lstat above, so EEXIST counts as success.
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    return false;
}

} // namespace

bool ensurePrivateDirectory(const std::filesystem::path& requested, std::string* whyNot)
{
    if (requested.empty())
        return refuse(whyNot, requested, "is not a folder");
    // The dots are folded first so that supportFolders compares the place really meant:
    // /d/Quorvel/../x is not in the support folder.
    std::filesystem::path folder = requested.lexically_normal();
    if (folder.has_parent_path() && folder.filename().empty())
        folder = folder.parent_path(); // a trailing slash
    std::vector<std::filesystem::path> chain = supportFolders(folder);
    if (chain.empty()) {
        if (!createFolders(folder))
            return refuse(whyNot, folder, (std::string("can't be created: ") + std::strerror(errno)).c_str());
        return checkOtherFolder(folder, whyNot);
    }
    // From the support folder down, each folder is checked before the next is made in it, so nothing is
    // created through a link.
    if (!createFolders(chain.front().parent_path()))
        return refuse(whyNot, folder, (std::string("can't be created: ") + std::strerror(errno)).c_str());
    // The order from the outside in matters here. mkdir is tried without asking first, and when
    // something is already there checkOwnFolder decides whether it can be used.
    for (const std::filesystem::path& own : chain) {
        if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
            return refuse(whyNot, own, (std::string("can't be created: ") + std::strerror(errno)).c_str());
        if (!checkOwnFolder(own, whyNot))
            return false;
    }
    return true;
}

namespace {

constexpr int mostLinksFollowed = 40; // as the kernel's own limit

// Whether the link `link`, found in the real folder `in`, may be followed (see resolveOwnFolder).
bool mayFollow(const std::filesystem::path& link, const struct stat& linkInfo, const std::filesystem::path& in,
               std::string* whyNot)
{
    const uid_t self = geteuid();
    // A link of root passes without a look at its folder or target.
    if (linkInfo.st_uid == 0)
        return true;
    if (linkInfo.st_uid != self)
        return refuse(whyNot, link, "is a link of another user");
    // The path in `in` has its links resolved already, so lstat sees the folder that holds the
    // link.
    struct stat folder {};
    if (lstat(in.c_str(), &folder) != 0 || folder.st_uid != self)
        return refuse(whyNot, link, "is a link in a folder of another user");
    // stat follows the link to its end, so a dangling link is refused and the owner compared is
    // that of the final folder.
    struct stat target {};
    if (stat(link.c_str(), &target) != 0 || !S_ISDIR(target.st_mode))
        return refuse(whyNot, link, "is a link to no folder");
    if (target.st_uid != self)
        return refuse(whyNot, link, "is a link to a folder of another user");
    return true;
}

} // namespace

std::optional<std::filesystem::path> followOwnLinks(const std::filesystem::path& folder, std::string* whyNot)
{
    if (!folder.is_absolute()) {
        refuse(whyNot, folder, "is not an absolute path");
        return std::nullopt;
    }
    // Holds the components still to be walked, next one last: /a/b is kept as b, a, /.
    std::vector<std::filesystem::path> pending(folder.begin(), folder.end());
    std::reverse(pending.begin(), pending.end()); // taken from the back
    std::filesystem::path real = "/";
    int followed = 0;
    while (!pending.empty()) {
        const std::filesystem::path name = pending.back();
        pending.pop_back();
        if (name.empty() || name == "/" || name == ".")
            continue;
        // Links before this point are already resolved, so this climbs from the real folder, not
        // from the path as written. At the root it stays there.
        if (name == "..") {
            real = real.parent_path();
            continue;
        }
        const std::filesystem::path next = real / name;
        struct stat info {};
        if (lstat(next.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                refuse(whyNot, next, (std::string("can't be reached: ") + std::strerror(errno)).c_str());
                return std::nullopt;
            }
            // Not made yet: the rest is taken as it is.
            real = next;
            // The rest may still contain dots; as nothing exists there to look up, they are folded
            // by text alone.
            for (; !pending.empty(); pending.pop_back())
                real /= pending.back();
            return real.lexically_normal();
        }
        if (!S_ISLNK(info.st_mode)) {
            real = next;
            continue;
        }
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(next, error);
        // The count goes up before the comparison, so the 41st link is refused, which also ends a
        // loop of links. mayFollow has written its own reason, so only the other two cases write
        // one below.
        if (error || ++followed > mostLinksFollowed || !mayFollow(next, info, real, whyNot)) {
            if (error || followed > mostLinksFollowed)
                refuse(whyNot, next, "is a link that can't be followed");
            return std::nullopt;
        }
        // The target's parts are walked before what was left of the path. With /a/link/c and link
        // leading to ../x, real goes from /a to /, then /x, then /x/c; an absolute target starts
        // again from the root.
        std::vector<std::filesystem::path> parts(target.begin(), target.end());
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
        if (target.is_absolute())
            real = "/";
    }
    return real;
}

std::optional<std::filesystem::path> resolveOwnFolder(const std::filesystem::path& folder, std::string* whyNot)
{
    std::optional<std::filesystem::path> real = followOwnLinks(folder, whyNot);
    if (!real)
        return std::nullopt;
    struct stat info {};
    // followOwnLinks also succeeds for a path whose end doesn't exist yet, so existence is tested
    // here.
    if (lstat(real->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        refuse(whyNot, *real, "is not a folder");
        return std::nullopt;
    }
    if (info.st_uid != geteuid()) {
        refuse(whyNot, *real, "belongs to another user");
        return std::nullopt;
    }
    return real;
}

} // namespace quorvel::Identifiers
