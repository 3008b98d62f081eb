#pragma once
// Programs that run another command: "sudo -u app CMD", "env NAME=x CMD", "timeout 30 CMD", "docker exec -it
// db CMD", "ssh host CMD", "kubectl exec pod -- CMD", "sh -c STRING", "su -c STRING user". The command a
// wrapper runs is where its arguments are read by that command's own rules, so a tool's password option is
// found behind any number of wrappers. Each wrapper's own options are skipped by what they take: a value,
// nothing, or a command string.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::CommandWrappers {

struct Wrapped {
    enum class Kind {
        command,     // `index` is the program of the wrapped command, its arguments follow
        shellString, // `index` is one argument holding a shell command string
    };
    Kind kind;
    std::size_t index;
};

// What the program at `program` runs, looking no further than `end`; nothing when it is no wrapper or runs
// no command (a login shell, "sudo -i", "su user").
std::optional<Wrapped> wrappedCommand(const std::vector<std::string>& arguments, std::size_t program,
                                      std::size_t end);

} // namespace quorvel::CommandWrappers
