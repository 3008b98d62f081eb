#pragma once
// Moves files to the user's Trash the way desktop file managers do (the freedesktop Trash: a "files" folder
// with the item and an "info" folder with a .trashinfo record of where it came from), so the file can be put
// back from the file manager.

#include <ctime>
#include <string>

namespace quorvel {

class Trash {
public:
    // `folder` is the home Trash folder (see homeFolder()); it and its two sub-folders are created 0700.
    explicit Trash(std::string folder) : folder_(std::move(folder)) {}

    // $XDG_DATA_HOME/Trash, or the home folder followed by "/.local/share/Trash". Empty when neither is
    // known.
    static std::string homeFolder();

    // Moves the file (or symbolic link, never its target) at the absolute `path` into the Trash, recording
    // `deletedAt` as the deletion time. False when the path is not absolute or missing, when the Trash cannot
    // be made, or when the file lives on another file system than the Trash (it is then left where it was).
    bool moveToTrash(const std::string& path, std::time_t deletedAt = std::time(nullptr)) const;

    const std::string& folder() const { return folder_; }

    // The Path= value of a .trashinfo record: the path with every byte outside the unreserved URI set and "/"
    // percent-encoded.
    static std::string encodedPath(const std::string& path);

private:
    bool makeFolders() const;

    std::string folder_;
};

} // namespace quorvel
