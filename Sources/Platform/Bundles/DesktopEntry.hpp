#pragma once
// One application entry of a desktop file (the [Desktop Entry] group): the Linux form of an app.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct DesktopEntry {
    // The desktop-file id: the file's path below "applications/" with "/" turned into "-", without
    // ".desktop".
    std::string id;
    std::string name;
    // The program of "Exec" (after any "env" and its assignments) and the whole argument vector.
    std::vector<std::string> execArguments;
    std::optional<std::string> tryExec;
    std::optional<std::string> startupWMClass;
    bool noDisplay = false;

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;

    // The program that Exec starts, with "env NAME=value ..." skipped; none when Exec is empty.
    std::optional<std::string> program() const;

    // An Application entry that is not hidden, has a name and an Exec line; none otherwise.
    static std::optional<DesktopEntry> parse(std::string_view text, std::string id);

    // Splits an Exec value into arguments by the desktop-entry quoting rules; field codes ("%f", "%U"...)
    // are dropped and "%%" becomes "%".
    static std::vector<std::string> splitExec(std::string_view exec);
};

} // namespace quorvel
