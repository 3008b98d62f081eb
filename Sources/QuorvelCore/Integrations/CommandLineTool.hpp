#pragma once
// Links the companion tool into /usr/local/bin so that a terminal finds it by name. Linking needs
// administrator rights, so the two changes run through pkexec with fixed argument vectors; there is no way to
// run any other command as root from here.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class CommandLineTool {
public:
    // Runs `program` with `arguments` under administrator rights and gives its exit status; -1 when it could
    // not be started.
    using AdminRunner =
        std::function<int(const std::string& program, const std::vector<std::string>& arguments)>;

    static constexpr const char* linkPath = "/usr/local/bin/quorvel";
    static constexpr const char* pkexec = "/usr/bin/pkexec";
    // The answer when the user dismissed the password prompt; the page does not show it.
    static constexpr const char* cancelled = "cancelled";

    // `toolPath` is the installed tool (Contents/Helpers/quorvel); `linkPlaces` are looked at in order, and
    // the first is the one linking and unlinking change.
    CommandLineTool(std::string toolPath, AdminRunner runner,
                    std::vector<std::string> linkPlaces = {linkPath, "/opt/homebrew/bin/quorvel"});

    // The tool of this installation, run through pkexec.
    static CommandLineTool system();

    const std::string& toolPath() const { return toolPath_; }

    // One of the link places is a symbolic link whose stored destination is exactly the tool's path.
    bool isInstalled() const;
    // The link that unlink() removes (the first place) is ours; a link found only at another place is not.
    bool canRemove() const;

    // Each gives none on success, else a text for the user ("cancelled" when the prompt was dismissed).
    std::optional<std::string> link() const;
    std::optional<std::string> unlink() const;

    // Whether `path` may be linked: absolute, without control characters, and an executable file.
    static bool isLinkableTool(const std::string& path);

private:
    std::optional<std::string> run(const std::string& program,
                                   const std::vector<std::string>& arguments) const;

    std::string toolPath_;
    AdminRunner runner_;
    std::vector<std::string> linkPlaces_;
};

} // namespace quorvel
