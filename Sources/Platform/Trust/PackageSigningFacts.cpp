#include "Platform/Trust/PackageSigningFacts.hpp"

#include "Platform/Process/ChildProcess.hpp"

#include <algorithm>
#include <array>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>

namespace quorvel {

namespace {

bool neverHoldsPrograms(std::string_view path)
{
    static constexpr std::array<std::string_view, 9> folders{
        "/usr/share/doc/",      "/usr/share/man/",   "/usr/share/locale/",
        "/usr/share/info/",     "/usr/share/icons/", "/usr/include/",
        "/usr/share/zoneinfo/", "/usr/share/help/",  "/usr/share/i18n/"};
    return std::any_of(folders.begin(), folders.end(),
                       [&](std::string_view folder) { return path.starts_with(folder); });
}

// Debian merged /bin, /sbin and /lib into /usr; package lists may name either form.
std::vector<std::string> aliases(std::string_view path)
{
    std::vector<std::string> forms{std::string(path)};
    for (std::string_view top : {"/bin/", "/sbin/", "/lib/", "/lib32/", "/lib64/", "/libx32/"}) {
        if (path.starts_with(top))
            forms.push_back("/usr" + std::string(path));
        else if (path.starts_with("/usr" + std::string(top)))
            forms.push_back(std::string(path.substr(4)));
    }
    return forms;
}

} // namespace

PackageSigningFacts::PackageSigningFacts(std::string root) : root(std::move(root))
{
    while (this->root.size() > 1 && this->root.back() == '/')
        this->root.pop_back();
}

std::string PackageSigningFacts::onRoot(std::string_view path) const
{
    return root == "/" ? std::string(path) : root + std::string(path);
}

namespace {

// Calls `visit` with each path of a package list that the index keeps, until it returns false. The list is
// read a line at a time: whole lists run to a megabyte, and reading them whole left the thread's heap that
// much larger for the rest of the run.
template <typename Visit> void eachIndexedLine(const std::string& file, Visit visit)
{
    std::ifstream stream(file, std::ios::binary);
    for (std::string line; std::getline(stream, line);) {
        if (line.empty() || line.front() != '/' || neverHoldsPrograms(line))
            continue;
        if (!visit(std::string_view(line)))
            return;
    }
}

} // namespace

std::uint32_t PackageSigningFacts::hashOf(std::string_view path)
{
    // FNV-1a: the same on every run and machine, so a fixture's index is predictable.
    std::uint32_t hash = 2166136261u;
    for (char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

void PackageSigningFacts::readList(const std::string& file, std::uint32_t package) const
{
    eachIndexedLine(file, [&](std::string_view line) {
        index.push_back({hashOf(line), package});
        return true;
    });
}

bool PackageSigningFacts::listHolds(std::uint32_t package, std::string_view path) const
{
    bool holds = false;
    eachIndexedLine(lists[package], [&](std::string_view line) {
        holds = line == path;
        return !holds;
    });
    return holds;
}

void PackageSigningFacts::build() const
{
    std::ifstream origins(onRoot("/etc/dpkg/origins/default"));
    for (std::string line; std::getline(origins, line);)
        if (line.starts_with("Vendor:")) {
            std::string name = line.substr(7);
            name.erase(0, name.find_first_not_of(" \t"));
            name.erase(name.find_last_not_of(" \t\r") + 1);
            if (!name.empty())
                vendor = name;
        }
    std::string folder = onRoot("/var/lib/dpkg/info");
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return;
    std::vector<std::string> names;
    while (dirent* item = ::readdir(directory)) {
        std::string_view name = item->d_name;
        if (name.size() > 5 && name.substr(name.size() - 5) == ".list")
            names.emplace_back(name);
    }
    ::closedir(directory);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string package = name.substr(0, name.size() - 5);
        package = package.substr(0, package.find(':')); // "<name>:<arch>.list"
        packages.push_back(package);
        lists.push_back(folder + "/" + name);
    }
    // Counted first, so the index is made once at its size instead of growing by copies that leave the heap
    // larger than the index itself.
    size_t kept = 0;
    for (const std::string& list : lists)
        eachIndexedLine(list, [&](std::string_view) {
            ++kept;
            return true;
        });
    index.reserve(kept);
    for (size_t package = 0; package < lists.size(); ++package)
        readList(lists[package], static_cast<std::uint32_t>(package));
    // Sorted by hash, then by package, so the first package that lists a path owns it (the order of the lists).
    std::sort(index.begin(), index.end());
    index.erase(std::unique(index.begin(), index.end()), index.end());
}

std::optional<std::pair<std::uint32_t, std::string>> PackageSigningFacts::owning(std::string_view path) const
{
    std::call_once(built, [this] { build(); });
    for (const std::string& form : aliases(path)) {
        const std::uint32_t hash = hashOf(form);
        auto candidate = std::lower_bound(index.begin(), index.end(), Listed{hash, 0});
        for (; candidate != index.end() && candidate->pathHash == hash; ++candidate)
            if (listHolds(candidate->package, form))
                return std::pair(candidate->package, form);
    }
    return std::nullopt;
}

std::optional<std::string> PackageSigningFacts::owner(std::string_view path) const
{
    const auto found = owning(path);
    return found ? std::optional<std::string>(packages[found->first]) : std::nullopt;
}

std::optional<std::string> PackageSigningFacts::packagedChecksum(std::string_view path) const
{
    const auto found = owning(path);
    if (!found)
        return std::nullopt;
    // "<name>[:<arch>].list" has its checksums beside it in "<name>[:<arch>].md5sums", one "<md5>  <path
    // without the leading slash>" a line.
    std::string sums = lists[found->first];
    sums.replace(sums.size() - 5, 5, ".md5sums");
    const std::string_view listed = std::string_view(found->second).substr(1);
    std::ifstream stream(sums, std::ios::binary);
    for (std::string line; std::getline(stream, line);) {
        if (line.size() < 35 || line.compare(32, 2, "  ") != 0 || std::string_view(line).substr(34) != listed)
            continue;
        const std::string checksum = line.substr(0, 32);
        if (checksum.find_first_not_of("0123456789abcdef") != std::string::npos)
            return std::nullopt;
        return checksum;
    }
    return std::nullopt;
}

std::optional<bool> PackageSigningFacts::matchesPackage(std::string_view path, const std::string& contents) const
{
    const std::optional<std::string> recorded = packagedChecksum(path);
    if (!recorded)
        return std::nullopt;
    ChildProcess::Options options;
    options.path = "/usr/bin/md5sum";
    options.arguments = {"--", contents};
    // A large program takes a moment to read; the panel waits for nothing else.
    options.timeoutSeconds = 20;
    options.outputLimit = 4096;
    const ChildProcess::Result result = ChildProcess::run(options);
    if (!result.succeeded() || result.output.size() < 32)
        return std::nullopt;
    return result.output.compare(0, 32, *recorded) == 0;
}

size_t PackageSigningFacts::indexedPaths() const
{
    std::call_once(built, [this] { build(); });
    return index.size();
}

std::optional<SigningFacts> PackageSigningFacts::facts(const std::string& path) const
{
    struct stat status {};
    if (path.empty() || ::stat(onRoot(path).c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        (status.st_mode & 0111) == 0)
        return std::nullopt;
    std::optional<std::string> package = owner(path);
    if (!package)
        return SigningFacts{};
    SigningFacts facts;
    facts.identifier = *package;
    facts.uniqueHash = "dpkg:" + *package;
    facts.teamID = vendor;
    facts.leafSubject = vendor;
    return facts;
}

} // namespace quorvel
