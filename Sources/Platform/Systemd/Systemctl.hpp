#pragma once
// Switches systemd units on and off with the systemctl tool: an argument vector, the unit name only after
// "--" and only when it passes the unit-name check, so a name from a user-writable file can never be read as
// an option.

#include <string>

namespace quorvel {

class Systemctl {
public:
    explicit Systemctl(std::string path = "/usr/bin/systemctl", double timeoutSeconds = 10.0)
        : path_(std::move(path)), timeoutSeconds_(timeoutSeconds)
    {
    }

    // `systemctl [--user] enable|disable -- <unit>`; true exactly when the tool exits with status 0. False
    // without running anything for an invalid unit name.
    bool setEnabled(bool enabled, const std::string& unit, bool userUnit) const;

private:
    std::string path_;
    double timeoutSeconds_;
};

} // namespace quorvel
