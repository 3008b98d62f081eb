#pragma once
// A process's name from its command line, for processes whose executable link cannot be read (other users'
// processes): the kernel keeps only the first 15 bytes of a name, the command line the whole of it.

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::CommandName {

// The file name of the first argument in /proc/<pid>/cmdline text (arguments separated by NUL bytes). None
// when there is no first argument (kernel threads, zombies) or it is not a file name: a command line the
// program rewrote into a title ("sshd: alice@pts/0", "postgres: checkpointer") holds spaces.
std::optional<std::string> fromCommandLine(std::string_view commandLine);

} // namespace quorvel::CommandName
