/*
 * Turns a process name into the kind of normal background work it belongs to, and separately lists
 * the names of build tools. The family index is joined from the two other tables: it takes in the
 * families' own names first, then attaches the Linux names through their family id. Each table is
 * a function-local static, built on the first call and kept until the program ends, so the index
 * can hold plain pointers into the family table.
 */
#include "QuorvelCore/Verdict/NormalBusyFamilies.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel::NormalBusyFamilies {

const std::vector<NormalBusyFamily>& families()
{
    // The titles and trailing texts are stored as looked up on the first call, so a language
    // change after that does not reach them.
    static const std::vector<NormalBusyFamily> table{
        {"spotlight",
         {"mds", "mds_stores", "mdworker", "mdworker_shared", "corespotlightd", "spotlightknowledged",
          "mdsync"},
         20,
         tr("Spotlight is indexing new files"),
         tr("Usually done within the hour"),
         "Spotlight"},
        {"photos",
         {"photoanalysisd", "photolibraryd"},
         20,
         tr("Photos is finding faces and objects"),
         tr("Stops on its own"),
         "Photos"},
        {"timeMachine",
         {"backupd", "backupd-helper"},
         10,
         tr("Time Machine is backing up"),
         tr("Stops on its own"),
         "Time Machine"},
        {"icloud",
         {"bird", "cloudd", "fileproviderd", "cloudphotod"},
         20,
         tr("iCloud is syncing your files"),
         tr("Stops on its own"),
         "iCloud"},
        {"updates",
         {"softwareupdated", "mobileassetd", "installd", "system_installd", "update_dyld_shared_cache"},
         20,
         tr("macOS is checking for or installing updates"),
         tr("Usually settles within a day"),
         "Software Update"},
    };
    return table;
}

// A family id here has to equal an id in families(); familyIndex() silently skips a row whose id
// matches none. As an example of the cut, "tracker-miner-fs" has 16 characters, so
// "tracker-miner-f" is listed as well.
const std::vector<LinuxFamilyMember>& linuxMembers()
{
    // Names as the process table shows them: the executable's name when its path is readable, else the
    // kernel's command name, cut to 15 characters. Both forms are listed where they differ.
    static const std::vector<LinuxFamilyMember> table{
        // File indexers.
        {"tracker-miner-fs-3", "spotlight"},
        {"tracker-miner-fs", "spotlight"},
        {"tracker-miner-f", "spotlight"},
        {"tracker-extract-3", "spotlight"},
        {"tracker-extract", "spotlight"},
        {"localsearch-3", "spotlight"},
        {"baloo_file", "spotlight"},
        {"baloo_file_extractor", "spotlight"},
        {"baloo_file_extr", "spotlight"},
        {"updatedb", "spotlight"},
        {"updatedb.plocate", "spotlight"},
        {"updatedb.plocat", "spotlight"},
        // Package managers and unattended upgrades.
        {"apt", "updates"},
        {"apt-get", "updates"},
        {"aptd", "updates"},
        {"dpkg", "updates"},
        {"unattended-upgrade", "updates"},
        {"unattended-upgr", "updates"},
        {"packagekitd", "updates"},
        {"fwupd", "updates"},
        {"dnf", "updates"},
        {"zypper", "updates"},
        {"pacman", "updates"},
        {"snapd", "updates"},
        // Backup tools.
        {"deja-dup", "timeMachine"},
        {"duplicity", "timeMachine"},
        {"restic", "timeMachine"},
        {"borg", "timeMachine"},
        {"timeshift", "timeMachine"},
        {"rsnapshot", "timeMachine"},
        {"backintime", "timeMachine"},
    };
    return table;
}

const std::unordered_map<std::string, const NormalBusyFamily*>& familyIndex()
{
    static const std::unordered_map<std::string, const NormalBusyFamily*> index = [] {
        std::unordered_map<std::string, const NormalBusyFamily*> built;
        // Needed only while building. Its keys view the id strings inside the static family table,
        // which outlives this map.
        std::unordered_map<std::string_view, const NormalBusyFamily*> byID;
        for (const NormalBusyFamily& family : families()) {
            byID[family.id] = &family;
            // Assignment lets a later family take over a name listed twice, while emplace below
            // keeps an entry that is already there, so a Linux row can't displace a family's own
            // name.
            for (const std::string& name : family.names)
                built[name] = &family;
        }
        // "restic" carries the id "timeMachine", so it ends up pointing at the family with the
        // threshold of 10.
        for (const LinuxFamilyMember& member : linuxMembers())
            if (auto found = byID.find(member.familyID); found != byID.end())
                built.emplace(std::string(member.name), found->second);
        return built;
    }();
    return index;
}

// None of these names is in either family table, so looking one up in familyIndex() finds nothing;
// build work has to be checked against this set. Matching is exact and case-sensitive.
const std::unordered_set<std::string>& buildTools()
{
    static const std::unordered_set<std::string> tools{
        "clang",
        "clang++",
        "swift-frontend",
        "swift-build",
        "swift-driver",
        "swiftc",
        "ld",
        "ld64",
        "cargo",
        "rustc",
        "xcodebuild",
        "XCBBuildService",
        "SWBBuildService",
        "gradle",
        "javac",
        "kotlinc",
        "go",
        "cc1",
        "ninja",
        "make",
        "cmake",
        "ibtool",
        "actool",
        "swift-plugin-server",
    };
    return tools;
}

} // namespace quorvel::NormalBusyFamilies
