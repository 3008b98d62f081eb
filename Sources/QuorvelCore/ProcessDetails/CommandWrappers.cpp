#include "QuorvelCore/ProcessDetails/CommandWrappers.hpp"

#include "QuorvelShared/TextParsing.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace quorvel::CommandWrappers {

namespace {

using Kind = Wrapped::Kind;

// How a wrapper's arguments before the command read.
struct Wrapper {
    std::vector<std::string_view> programs{};
    // One-letter options that take a value ("-u USER"), and long ones ("--user USER"; "--user=USER" is
    // one argument whatever the name).
    std::string_view valueLetters{};
    std::vector<std::string_view> valueNames{};
    // Words before the command that are not options: timeout's duration, ssh's host, flock's file.
    std::size_t leadingWords = 0;
    // "NAME=value" words before the command are the environment it gets (env, sudo).
    bool assignments = false;
    // The one-letter and long option whose value is a shell command string ("su -c STRING").
    char stringLetter = 0;
    std::string_view stringName{};
    // The command comes only as that string; other words are users and the shell's arguments (su).
    bool onlyString = false;
};

const std::vector<Wrapper>& wrappers()
{
    static const std::vector<Wrapper> table = {
        {.programs = {"sudo"},
         .valueLetters = "CDghpRrTtUu",
         .valueNames = {"--user", "--group", "--host", "--prompt", "--chroot", "--chdir", "--role", "--type",
                        "--command-timeout", "--other-user", "--close-from"},
         .assignments = true},
        {.programs = {"doas"}, .valueLetters = "uC"},
        {.programs = {"pkexec"}, .valueNames = {"--user"}},
        {.programs = {"su"},
         .valueLetters = "gGsw",
         .valueNames = {"--group", "--supp-group", "--shell", "--whitelist-environment"},
         .stringLetter = 'c',
         .stringName = "--command",
         .onlyString = true},
        {.programs = {"env"},
         .valueLetters = "uC",
         .valueNames = {"--unset", "--chdir"},
         .assignments = true,
         .stringLetter = 'S',
         .stringName = "--split-string"},
        {.programs = {"nice"}, .valueLetters = "n", .valueNames = {"--adjustment"}},
        {.programs = {"ionice"},
         .valueLetters = "cnpPu",
         .valueNames = {"--class", "--classdata", "--pid", "--pgid", "--uid"}},
        {.programs = {"nohup", "setsid", "exec", "command", "builtin", "unbuffer", "firejail"}},
        {.programs = {"time"}, .valueLetters = "fo", .valueNames = {"--format", "--output"}},
        {.programs = {"stdbuf"}, .valueLetters = "ioe", .valueNames = {"--input", "--output", "--error"}},
        {.programs = {"timeout"}, .valueLetters = "sk", .valueNames = {"--signal", "--kill-after"}, .leadingWords = 1},
        {.programs = {"chrt"},
         .valueLetters = "TPD",
         .valueNames = {"--sched-runtime", "--sched-period", "--sched-deadline"},
         .leadingWords = 1},
        {.programs = {"taskset"}, .leadingWords = 1},
        {.programs = {"flock"},
         .valueLetters = "wE",
         .valueNames = {"--timeout", "--wait", "--conflict-exit-code"},
         .leadingWords = 1,
         .stringLetter = 'c',
         .stringName = "--command"},
        {.programs = {"xargs"},
         .valueLetters = "adEILnPs",
         .valueNames = {"--arg-file", "--delimiter", "--eof", "--replace", "--max-lines", "--max-args",
                        "--max-procs", "--max-chars", "--process-slot-var"}},
        {.programs = {"sshpass"}, .valueLetters = "fdPp"},
        {.programs = {"gosu", "su-exec"}, .leadingWords = 1},
        {.programs = {"chroot"}, .valueNames = {"--userspec", "--groups"}, .leadingWords = 1},
        {.programs = {"watch"}, .valueLetters = "n", .valueNames = {"--interval"}},
        {.programs = {"ssh"}, .valueLetters = "BbcDEeFIiJLlmOopQRSWw", .leadingWords = 1},
        {.programs = {"sh", "bash", "zsh", "dash", "ksh", "mksh", "ash", "busybox"},
         .valueLetters = "oO",
         .valueNames = {"--rcfile", "--init-file"},
         .stringLetter = 'c',
         .onlyString = true},
    };
    return table;
}

// "runuser -u USER CMD" runs a command; without -u it reads like su.
const Wrapper& runuserWithCommand()
{
    static const Wrapper wrapper{.programs = {"runuser"},
                                 .valueLetters = "gGu",
                                 .valueNames = {"--group", "--supp-group", "--user"}};
    return wrapper;
}

const Wrapper& runuserLikeSu()
{
    static const Wrapper wrapper{.programs = {"runuser"},
                                 .valueLetters = "gGsw",
                                 .valueNames = {"--group", "--supp-group", "--shell"},
                                 .stringLetter = 'c',
                                 .stringName = "--command",
                                 .onlyString = true};
    return wrapper;
}

bool isOption(const std::string& argument)
{
    return argument.size() > 1 && argument.front() == '-';
}

bool isAssignment(const std::string& argument)
{
    std::size_t equals = argument.find('=');
    if (equals == 0 || equals == std::string::npos)
        return false;
    return std::all_of(argument.begin(), argument.begin() + std::ptrdiff_t(equals),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The command after a wrapper's own options and leading words.
std::optional<Wrapped> afterOptions(const Wrapper& wrapper, const std::vector<std::string>& arguments,
                                    std::size_t program, std::size_t end)
{
    std::size_t leadingLeft = wrapper.leadingWords;
    bool optionsEnded = false;
    for (std::size_t i = program + 1; i < end;) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            ++i;
        } else if (!optionsEnded && isOption(argument) && argument[1] == '-') {
            std::string_view name = std::string_view(argument).substr(0, argument.find('='));
            bool joined = name.size() < argument.size();
            if (!wrapper.stringName.empty() && name == wrapper.stringName)
                return joined ? std::nullopt : std::optional<Wrapped>({Kind::shellString, i + 1});
            bool takesValue = std::find(wrapper.valueNames.begin(), wrapper.valueNames.end(), name) !=
                              wrapper.valueNames.end();
            i += takesValue && !joined ? 2 : 1;
        } else if (!optionsEnded && isOption(argument)) {
            std::size_t next = i + 1;
            for (std::size_t letter = 1; letter < argument.size(); ++letter) {
                char c = argument[letter];
                if (wrapper.stringLetter && c == wrapper.stringLetter) {
                    // "-c STRING" and "-lc STRING"; the string follows the other options ("bash -c -e STR")
                    while (next < end && isOption(arguments[next]))
                        ++next;
                    return next < end ? std::optional<Wrapped>({Kind::shellString, next}) : std::nullopt;
                }
                if (wrapper.valueLetters.find(c) != std::string_view::npos) {
                    if (letter + 1 == argument.size())
                        ++next; // the value is the next argument
                    break;
                }
            }
            i = next;
        } else if (wrapper.assignments && isAssignment(argument)) {
            ++i;
        } else if (leadingLeft > 0 || wrapper.onlyString) {
            leadingLeft -= leadingLeft > 0 ? 1 : 0;
            ++i;
        } else {
            return Wrapped{Kind::command, i};
        }
    }
    return std::nullopt;
}

// A command left alone after its wrapper: one argument with blanks is a string for the shell ("ssh host 'a;
// b'", "watch 'ps aux | head'"), several are its words.
std::optional<Wrapped> commandOrString(const std::optional<Wrapped>& found, const std::vector<std::string>& arguments,
                                       std::size_t end)
{
    if (found && found->kind == Kind::command && found->index + 1 == end &&
        arguments[found->index].find(' ') != std::string::npos)
        return Wrapped{Kind::shellString, found->index};
    return found;
}

// docker|podman|nerdctl [global options] [container|compose] exec|run [options] CONTAINER|IMAGE CMD...:
// one-letter flags are -i -t -d -P -q, long ones a known few; every other option takes a value.
std::optional<Wrapped> containerCommand(const std::vector<std::string>& arguments, std::size_t program,
                                        std::size_t end)
{
    static const std::array<std::string_view, 17> flags = {
        "--rm",       "--privileged", "--init",   "--interactive", "--tty",          "--detach",
        "--read-only", "--publish-all", "--quiet", "--replace",     "--no-healthcheck", "--sig-proxy",
        "--oom-kill-disable", "--disable-content-trust", "--rmi", "--no-deps", "--debug"};
    auto isFlag = [&](const std::string& option) {
        if (option[1] == '-')
            return option.find('=') != std::string::npos ||
                   std::find(flags.begin(), flags.end(), option) != flags.end();
        return std::all_of(option.begin() + 1, option.end(),
                           [](char c) { return c == 'i' || c == 't' || c == 'd' || c == 'P' || c == 'q'; });
    };
    std::size_t i = program + 1;
    bool running = false;
    while (i < end && !running) {
        const std::string& argument = arguments[i];
        if (isOption(argument))
            i += isFlag(argument) ? 1 : 2;
        else if (argument == "container" || argument == "compose")
            ++i;
        else if (argument == "exec" || argument == "run")
            running = true, ++i;
        else
            return std::nullopt;
    }
    while (i < end && isOption(arguments[i]) && arguments[i] != "--")
        i += isFlag(arguments[i]) ? 1 : 2;
    if (i < end && arguments[i] == "--")
        ++i;
    ++i; // the container, image or service
    return i < end ? std::optional<Wrapped>({Kind::command, i}) : std::nullopt;
}

// "kubectl exec POD -- CMD", "kubectl run NAME --image=X -- CMD", "kubectl debug … -- CMD".
std::optional<Wrapped> kubectlCommand(const std::vector<std::string>& arguments, std::size_t program,
                                      std::size_t end)
{
    auto first = arguments.begin() + std::ptrdiff_t(program + 1);
    auto last = arguments.begin() + std::ptrdiff_t(end);
    auto verb = std::find_if(first, last, [](const std::string& a) { return a == "exec" || a == "run" || a == "debug"; });
    auto dashes = std::find(verb, last, "--");
    if (verb == last || dashes == last || dashes + 1 == last)
        return std::nullopt;
    return Wrapped{Kind::command, std::size_t(dashes + 1 - arguments.begin())};
}

// "ip netns exec NAME CMD".
std::optional<Wrapped> namespaceCommand(const std::vector<std::string>& arguments, std::size_t program,
                                        std::size_t end)
{
    std::size_t i = program + 1;
    while (i < end && isOption(arguments[i]))
        ++i;
    if (i + 3 < end && arguments[i] == "netns" && arguments[i + 1] == "exec")
        return Wrapped{Kind::command, i + 3};
    return std::nullopt;
}

} // namespace

std::optional<Wrapped> wrappedCommand(const std::vector<std::string>& arguments, std::size_t program,
                                      std::size_t end)
{
    if (program >= end)
        return std::nullopt;
    std::string_view name = TextParsing::lastComponent(arguments[program]);
    if (name == "docker" || name == "podman" || name == "nerdctl")
        return containerCommand(arguments, program, end);
    if (name == "kubectl" || name == "oc")
        return kubectlCommand(arguments, program, end);
    if (name == "ip")
        return namespaceCommand(arguments, program, end);
    if (name == "runuser") {
        auto last = arguments.begin() + std::ptrdiff_t(end);
        bool user = std::find_if(arguments.begin() + std::ptrdiff_t(program + 1), last, [](const std::string& a) {
                        return a == "-u" || a == "--user" || a.starts_with("--user=");
                    }) != last;
        return afterOptions(user ? runuserWithCommand() : runuserLikeSu(), arguments, program, end);
    }
    for (const Wrapper& wrapper : wrappers()) {
        if (std::find(wrapper.programs.begin(), wrapper.programs.end(), name) == wrapper.programs.end())
            continue;
        auto found = afterOptions(wrapper, arguments, program, end);
        if (name == "ssh" || name == "watch")
            return commandOrString(found, arguments, end);
        return found;
    }
    return std::nullopt;
}

} // namespace quorvel::CommandWrappers
