/*
 * Installs and removes a symbolic link to the companion tool, and tells whether such a link is in
 * place. The state questions read link destinations directly and need no extra rights, while
 * link() and unlink() check first and then pass fixed commands to run(). That calls the stored
 * runner, which system() sets to pkexec, and turns the exit status into an empty result or a text
 * for the user. Nothing about the link is remembered between calls, so answers follow what is on
 * disk at that moment. The list of link places must hold at least one entry, because its first one
 * is read without a check.
 */
#include "QuorvelCore/Integrations/CommandLineTool.hpp"

#include "Platform/Process/ChildProcess.hpp"
#include "QuorvelCore/Localization/Strings.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

// pkexec's exit statuses when the user dismissed the prompt and when authorisation was refused.
constexpr int pkexecDismissed = 126;
constexpr int pkexecNotAuthorised = 127;

// Gives the destination stored in the link itself, without following or normalising it, so a
// relative link that leads to the same file does not compare equal to an absolute tool path. A
// missing path and an ordinary file both give none, since readlink fails on them.
std::optional<std::string> symbolicLinkTarget(const std::string& path)
{
    char buffer[PATH_MAX];
    ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    // readlink cuts a long destination without reporting an error, so a completely filled buffer
    // may hold only part of it and counts as no answer. A shortened path must not be compared with
    // the tool's path.
    if (length < 0 || static_cast<size_t>(length) >= sizeof buffer)
        return std::nullopt;
    // readlink writes no terminating zero, so the string has to be built from the returned length.
    return std::string(buffer, static_cast<size_t>(length));
}

// Puts the program first in pkexec's arguments and its own arguments after it, so making the link
// becomes pkexec /bin/ln -sfn -- tool place. When the program runs, pkexec passes on its exit
// status, which lets run() tell success from failure.
int runWithPkexec(const std::string& program, const std::vector<std::string>& arguments)
{
    ChildProcess::Options options;
    options.path = CommandLineTool::pkexec;
    options.arguments.push_back(program);
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    // The password prompt waits for the person.
    options.timeoutSeconds = 600;
    ChildProcess::Result result = ChildProcess::run(options);
    // The exit code counts only when the child started and finished in time. Otherwise -1 is
    // given, which is neither 0 nor one of pkexec's two statuses, so run() reports a general
    // failure.
    return result.started && !result.timedOut ? result.exitCode : -1;
}

} // namespace

CommandLineTool::CommandLineTool(std::string toolPath, AdminRunner runner,
                                 std::vector<std::string> linkPlaces)
    : toolPath_(std::move(toolPath)), runner_(std::move(runner)), linkPlaces_(std::move(linkPlaces))
{
}

CommandLineTool CommandLineTool::system()
{
    std::string tool;
    // Without bundle contents the path stays empty. The object can still be used then:
    // isInstalled() and canRemove() answer false, and link() gives its text about the missing tool
    // before asking for a password.
    if (auto contents = Identifiers::bundleContents())
        tool = (*contents / "Helpers" / "quorvel").string();
    return CommandLineTool(tool, runWithPkexec);
}

bool CommandLineTool::isInstalled() const
{
    if (toolPath_.empty())
        return false;
    return std::any_of(linkPlaces_.begin(), linkPlaces_.end(),
                       [&](const std::string& place) { return symbolicLinkTarget(place) == toolPath_; });
}

// Looks at the first place alone because that is the one unlink() deletes from. With a link of
// ours only at the second place, isInstalled() is true and this is false.
bool CommandLineTool::canRemove() const
{
    return !toolPath_.empty() && symbolicLinkTarget(linkPlaces_.front()) == toolPath_;
}

bool CommandLineTool::isLinkableTool(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return false;
    // The cast matters where char is signed: the UTF-8 byte 0xC3 would be negative there, fall
    // below 0x20 and get a path with accented letters refused. As an unsigned value it is 195 and
    // passes. 0x7F is the delete character.
    if (std::any_of(path.begin(), path.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return false;
    struct stat info {};
    // stat follows symbolic links, so a link to an executable file passes and a dangling one
    // fails. The owner's execute bit decides: mode 0755 passes, 0644 does not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

// Checks the tool before anything runs with administrator rights, so a missing tool costs no
// password prompt. If making the folder fails or is cancelled, that answer is returned and the
// link is not attempted.
std::optional<std::string> CommandLineTool::link() const
{
    if (!isLinkableTool(toolPath_))
        return tr("Quorvel's command-line tool isn't where it should be, so it can't be linked.");
    const std::string& place = linkPlaces_.front();
    // A system without /usr/local/bin gets it made first. Each change is its own argument vector (no shell
    // joins them), so the folder is made only when missing: the usual link asks for the password once.
    const std::filesystem::path folder = std::filesystem::path(place).parent_path();
    // With an error code, is_directory answers false instead of throwing when the folder can't be
    // examined. mkdir then runs, and its -p accepts a folder that already exists.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        if (std::optional<std::string> failed = run("/bin/mkdir", {"-p", "--", folder.string()}))
            return failed;
    // -f replaces a link left from an earlier location, so linking again after a move works. -n
    // keeps ln from following an old link that leads to a folder and putting the new link inside
    // it. The -- ends the options.
    return run("/bin/ln", {"-sfn", "--", toolPath_, place});
}

std::optional<std::string> CommandLineTool::unlink() const
{
    // Only our own link goes; a file or another program's link at that place stays.
    const std::string& place = linkPlaces_.front();
    std::optional<std::string> target = symbolicLinkTarget(place);
    // No link at that place, or an ordinary file there, means there is nothing of ours to remove.
    // This counts as success and asks for no password.
    if (!target)
        return std::nullopt;
    if (*target != toolPath_)
        return tr("/usr/local/bin/quorvel belongs to another program, so Quorvel leaves it alone.");
    return run("/bin/rm", {"-f", "--", place});
}

// An empty runner would throw when called, so it is treated like a program that could not start.
// Statuses other than 0 and pkexec's two, such as 1 from ln, end in the general text.
std::optional<std::string> CommandLineTool::run(const std::string& program,
                                                const std::vector<std::string>& arguments) const
{
    int status = runner_ ? runner_(program, arguments) : -1;
    if (status == 0)
        return std::nullopt;
    if (status == pkexecDismissed)
        return std::string(cancelled);
    if (status == pkexecNotAuthorised)
        return tr("You aren't allowed to change /usr/local/bin.");
    return tr("It didn't work.");
}

} // namespace quorvel
