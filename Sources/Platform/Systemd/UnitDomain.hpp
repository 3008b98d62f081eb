#pragma once
// One systemd unit domain (the user's units or the system's) read from its files: where unit files live, and
// which units are switched on (linked from a ".wants"/".requires" folder), masked (linked to /dev/null) or
// switched off (installable but not linked). Read from disk rather than asked of a running manager, so it
// works on fixture trees and where no manager runs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class UnitDomain {
public:
    enum class State {
        enabled,  // linked from a wants or requires folder of the domain's configuration
        disabled, // has an [Install] section but no such link
        masked,   // linked to /dev/null in the domain's configuration
        unlinked, // has no [Install] section: started only by other units, never switched on or off
    };

    // `configFolders`: where links are made (highest priority first); `unitFolders`: where unit files are
    // looked up by name (highest priority first, normally starting with the configuration folders).
    UnitDomain(std::vector<std::string> configFolders, std::vector<std::string> unitFolders)
        : configFolders_(std::move(configFolders)), unitFolders_(std::move(unitFolders))
    {
    }

    // The user's units of `home`, and the units of the whole machine, below the file-system `root`.
    static UnitDomain user(const std::string& root, const std::string& home);
    static UnitDomain system(const std::string& root);

    // The unit file for `name`, looked up by name in the unit folders (an instance "a@b.service" falls back
    // to its template "a@.service"); absent when none exists. Links are never followed out of the folders.
    std::optional<std::string> unitFile(const std::string& name) const;
    State state(const std::string& name) const;
    // Whether any unit folder of this domain defines `name`.
    bool defines(const std::string& name) const { return unitFile(name).has_value(); }

    // Names linked from "<folder>/*.wants" and "<folder>/*.requires", in name order without repeats.
    static std::vector<std::string> linkedFrom(const std::string& folder);

    const std::vector<std::string>& configFolders() const { return configFolders_; }
    const std::vector<std::string>& unitFolders() const { return unitFolders_; }

private:
    bool isMasked(const std::string& name) const;
    bool isLinked(const std::string& name) const;

    std::vector<std::string> configFolders_;
    std::vector<std::string> unitFolders_;
};

// Letters, digits and ":_.@-": the characters a unit name may hold.
bool isUnitNameCharacter(char c);
// Unit names that may be handed to systemctl: letters, digits and ":_.@-", not starting with "-", ending in
// one of the unit types that can start programs at login or boot.
bool isValidUnitName(std::string_view name);
// True when the name ends in a unit suffix this reader lists (.service, .timer, .socket, .path).
bool hasUnitSuffix(std::string_view name);

} // namespace quorvel
