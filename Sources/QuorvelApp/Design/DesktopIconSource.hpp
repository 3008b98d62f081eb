#pragma once
// Icons on a Linux desktop. A desktop entry (".desktop") shows the icon its Icon key names, looked up in the
// icon theme or read from an absolute path; a folder shows the theme's folder; any other file shows the theme
// icon named like the file when there is one (programs usually install one), else the generic program icon.
// Where the theme lacks the generic or computer icons, simple painted ones stand in.

#include "QuorvelApp/Design/IconSource.hpp"

#include <optional>

namespace quorvel {

class DesktopIconSource : public IconSource {
public:
    DesktopIconSource();

    bool exists(const std::string& path) const override;
    QIcon iconForFile(const std::string& path) const override;
    QIcon genericProgramIcon() const override;
    QIcon computerIcon() const override;
    QIcon applicationIcon() const override;

    // The Icon value of a desktop entry's [Desktop Entry] group; absent when the file has none.
    static std::optional<std::string> desktopEntryIcon(const std::string& desktopFile);
    // A theme icon or an absolute icon file path, as the Icon key allows.
    static QIcon iconFromName(const std::string& nameOrPath);
};

} // namespace quorvel
