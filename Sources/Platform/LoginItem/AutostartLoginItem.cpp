/*
 * Writes, reads and removes one desktop entry file whose Exec line starts the app. forThisApp
 * gathers the folder, the id and the executable; registerApp then passes the executable's path
 * through execArgument into entryText and hands the text to AtomicFile. status reads the file
 * afresh on each call, so a change made by the desktop shows up without any state kept here.
 */
#include "Platform/LoginItem/AutostartLoginItem.hpp"

#include "Platform/Settings/AtomicFile.hpp"
#include "Platform/Systemd/KeyFile.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

// Characters that make a desktop-entry argument need quotes.
constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";

} // namespace

// file_ is built from the member folder_, not from the moved-from parameter, so folder_ must stay
// declared before file_ in the class.
AutostartLoginItem::AutostartLoginItem(std::filesystem::path folder, std::string desktopID,
                                       std::filesystem::path executable)
    : folder_(std::move(folder)), file_(folder_ / (desktopID + ".desktop")), executable_(std::move(executable))
{
}

AutostartLoginItem AutostartLoginItem::forThisApp()
{
    // When the executable is unknown the path stays empty; registerApp then refuses, while status
    // and unregisterApp still work because they need only file_.
    const std::optional<std::filesystem::path> executable = Identifiers::ownExecutable();
    return AutostartLoginItem(userFolder(), std::string(Identifiers::appBundleID),
                              executable.value_or(std::filesystem::path()));
}

std::filesystem::path AutostartLoginItem::userFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the base directory rules require, and an empty one
    // fails the same test.
    if (config && config[0] == '/')
        return std::filesystem::path(config) / "autostart";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "") / ".config" / "autostart";
}

LoginItem::Status AutostartLoginItem::status() const
{
    struct stat info {};
    // lstat does not follow links, so a symbolic link at this path counts as not registered.
    if (lstat(file_.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return Status::notRegistered;
    const std::optional<KeyFile> entry = KeyFile::load(file_.string());
    if (!entry)
        return Status::notRegistered;
    // A missing key takes the harmless default: not hidden, and enabled.
    if (entry->boolean("Desktop Entry", "Hidden").value_or(false) ||
        !entry->boolean("Desktop Entry", "X-GNOME-Autostart-enabled").value_or(true))
        return Status::notRegistered;
    return Status::enabled;
}

// Works in two passes, quoting first and string escaping second. A path /opt/a$b becomes
// "/opt/a\$b" with its quotes after the first pass and "/opt/a\\$b" after the second; a path
// /opt/50% needs no quotes and becomes /opt/50%%.
std::optional<std::string> AutostartLoginItem::execArgument(const std::string& path)
{
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            return std::nullopt;
    std::string argument;
    const bool quote = path.find_first_of(reserved) != std::string::npos || path.empty();
    for (char c : path) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            argument += '\\';
        if (c == '%')
            argument += '%';
        argument += c;
    }
    if (quote)
        argument = '"' + argument + '"';
    // The value is a string first: its backslashes are escaped once more.
    std::string escaped;
    for (char c : argument) {
        // A backslash in the path is thus written four times: doubled by the quoting pass, then
        // doubled again here.
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string AutostartLoginItem::entryText() const
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quorvel\n"
           "Exec=" + execArgument(executable_.string()).value_or("") + "\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool AutostartLoginItem::registerApp()
{
    // This check keeps entryText from writing an empty Exec value, which is what it falls back to
    // for a path that cannot be expressed.
    if (!executable_.is_absolute() || !execArgument(executable_.string()))
        return false;
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    // The folder error is not looked at, since the result of the write decides.
    return AtomicFile::write(file_, entryText());
}

bool AutostartLoginItem::unregisterApp()
{
    // A file that is already gone counts as success, so the call can be repeated.
    if (unlink(file_.c_str()) == 0 || errno == ENOENT)
        return true;
    return false;
}

} // namespace quorvel
