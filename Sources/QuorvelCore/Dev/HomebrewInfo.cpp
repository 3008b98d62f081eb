/*
 * Sums up a Homebrew install using only directory reads and data the caller passes in. The first
 * prefix with a Cellar entry decides which folders are counted, while services come from the
 * labels of the startup items, whatever prefix they belong to. Nothing is cached, so each read
 * looks at the disk again.
 */
#include "QuorvelCore/Dev/HomebrewInfo.hpp"

#include "QuorvelCore/Agents/AgentKind.hpp"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace quorvel {

namespace {

constexpr std::string_view launchdPrefix = "homebrew.mxcl.";
constexpr std::string_view unitPrefix = "homebrew.";
constexpr std::string_view unitSuffix = ".service";

bool hasEntry(const std::string& path)
{
    struct stat info{};
    // lstat does not follow links, so a Cellar that is a symbolic link counts even when its target
    // is gone.
    return ::lstat(path.c_str(), &info) == 0;
}

// Visible direct entries of a folder; 0 when it cannot be listed.
int visibleEntries(const std::string& folder)
{
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing)
        return 0;
    int count = 0;
    while (const dirent* entry = ::readdir(listing.get()))
        if (entry->d_name[0] != '.')
            ++count;
    return count;
}

} // namespace

std::vector<std::string> HomebrewInfo::prefixes(const std::string& home)
{
    return {"/opt/homebrew", "/usr/local", "/home/linuxbrew/.linuxbrew", home + "/.linuxbrew"};
}

std::optional<std::string> HomebrewInfo::serviceName(const std::string& label)
{
    std::string_view text = label;
    if (text.starts_with(launchdPrefix))
        return std::string(text.substr(launchdPrefix.size()));
    // The length check keeps prefix and suffix from sharing a dot: "homebrew.service" has 16
    // characters but needs 17, and without the check the length 16 - 9 - 8 would wrap below zero.
    if (text.size() >= unitPrefix.size() + unitSuffix.size() && text.starts_with(unitPrefix) &&
        text.ends_with(unitSuffix))
        return std::string(text.substr(unitPrefix.size(), text.size() - unitPrefix.size() - unitSuffix.size()));
    return std::nullopt;
}

std::optional<HomebrewInfo> HomebrewInfo::read(const std::vector<std::string>& prefixes,
                                               const std::vector<StartupItem>& startup,
                                               const std::set<std::string>& runningNames)
{
    auto prefix = std::find_if(prefixes.begin(), prefixes.end(),
                               [](const std::string& folder) { return hasEntry(folder + "/Cellar"); });
    if (prefix == prefixes.end())
        return std::nullopt;

    HomebrewInfo info;
    for (const StartupItem& item : startup) {
        auto name = serviceName(item.label);
        if (!name)
            continue;
        // Only the last path component is compared with the running names; an item without a
        // program path looks up the empty name.
        std::string program = item.programPath ? std::string(lastPathComponent(*item.programPath)) : "";
        info.services.push_back({*name, runningNames.contains(program), item.runsAtLoad && !item.isDisabled});
    }
    info.formulae = visibleEntries(*prefix + "/Cellar");
    info.casks = visibleEntries(*prefix + "/Caskroom");
    // Services with equal names are all kept, in startup order.
    std::stable_sort(info.services.begin(), info.services.end(),
                     [](const Service& a, const Service& b) { return a.name < b.name; });
    return info;
}

} // namespace quorvel
