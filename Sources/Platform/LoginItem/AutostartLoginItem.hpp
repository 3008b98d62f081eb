#pragma once
// The app as an XDG autostart entry: "<desktop id>.desktop" in $XDG_CONFIG_HOME/autostart (~/.config/autostart)
// starting the app's executable by its absolute path. It counts as on while the file is there and marks
// neither "Hidden=true" nor "X-GNOME-Autostart-enabled=false", which is how desktops switch an entry off.
// Only our own file is ever written or removed; a planted link in its place is not followed.

#include "Platform/LoginItem/LoginItem.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quorvel {

class AutostartLoginItem : public LoginItem {
public:
    AutostartLoginItem(std::filesystem::path folder, std::string desktopID, std::filesystem::path executable);

    // The entry of this user for the running app.
    static AutostartLoginItem forThisApp();
    // $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
    static std::filesystem::path userFolder();

    const std::filesystem::path& file() const { return file_; }

    Status status() const override;
    bool registerApp() override;
    bool unregisterApp() override;

    // The entry's text.
    std::string entryText() const;
    // `path` as one argument of a desktop entry's Exec key: quoted when it holds a reserved character, with
    // the quoting rule's escapes and then the string escape of backslashes; "%" doubled. Absent for a path
    // with a control character, which no Exec line can carry.
    static std::optional<std::string> execArgument(const std::string& path);

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::filesystem::path executable_;
};

} // namespace quorvel
