/*
 * Finds the file system for a mount point by searching all of them, then looks up its drive to
 * choose between ejecting and powering off.
 */
#include "QuorvelApp/Disks/UDisksObjects.hpp"

#include <algorithm>

namespace quorvel {

std::optional<UDisksObjects::Target> UDisksObjects::target(const std::string& mountPoint) const
{
    for (const auto& [path, fileSystem] : fileSystems) {
        if (std::find(fileSystem.mountPoints.begin(), fileSystem.mountPoints.end(), mountPoint) ==
            fileSystem.mountPoints.end())
            continue;
        Target found;
        found.fileSystem = path;
        // With no drive, or one that is not listed, the target has only its file system and both
        // flags stay false.
        if (auto drive = drives.find(fileSystem.drive); fileSystem.drive != "/" && drive != drives.end()) {
            found.drive = fileSystem.drive;
            found.eject = drive->second.ejectable;
            // Ejecting wins: a drive that allows both gets eject true and powerOff false.
            found.powerOff = !drive->second.ejectable && drive->second.canPowerOff;
        }
        return found;
    }
    return std::nullopt;
}

} // namespace quorvel
