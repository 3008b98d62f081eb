#include "QuorvelCore/ProcessDetails/ToolSecrets.hpp"

#include "QuorvelCore/ProcessDetails/CommandLineMask.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <algorithm>
#include <string_view>

namespace quorvel {

// One secret-carrying option of a set of tools.
struct ToolSecrets::Rule {
    std::vector<std::string_view> programs;
    // Program names are matched from their start ("mysql" also covers "mysqldump"), not whole.
    bool prefix = false;
    // The option counts only after this subcommand ("docker login -p", never "docker run -p 80:80").
    std::string_view subcommand;
    std::string_view option;
    // 0: the whole value is the secret; else only what follows this character.
    char separator = 0;
    // The value may be the next argument ("-a PW"), or joined to the option ("-pPW", "--user=ann:PW").
    bool separate = true;
    bool attached = false;
};

namespace {

using Rule = ToolSecrets::Rule;

const std::vector<Rule>& allRules()
{
    static const std::vector<Rule> rules = [] {
        const std::vector<std::string_view> samba{"smbclient", "rpcclient", "smbcacls", "smbget", "smbtree"};
        const std::vector<std::string_view> logins{"docker", "podman", "nerdctl"};
        const std::vector<std::string_view> sevenZip{"7z", "7za", "7zr", "7zz"};
        const std::vector<std::string_view> mosquitto{"mosquitto_pub", "mosquitto_sub", "mosquitto_rr"};
        return std::vector<Rule>{
            // "-p" alone makes these ask for the password; only a joined value is one.
            {{"mysql", "mariadb"}, true, {}, "-p", 0, false, true},
            {sevenZip, false, {}, "-p", 0, false, true},
            {{"sshpass"}, false, {}, "-p", 0, true, true},
            {{"curl"}, true, {}, "-u", ':', true, true},
            {{"curl"}, true, {}, "--user", ':', true, true},
            {{"curl"}, true, {}, "-U", ':', true, true},
            {{"curl"}, true, {}, "--proxy-user", ':', true, true},
            {{"redis-cli"}, false, {}, "-a", 0, true, false},
            {logins, false, "login", "-p", 0, true, true},
            {{"ldap"}, true, {}, "-w", 0, true, true},
            {{"ldappasswd"}, false, {}, "-s", 0, true, true},
            {{"ldappasswd"}, false, {}, "-a", 0, true, true},
            {mosquitto, false, {}, "-P", 0, true, false},
            {{"sqlcmd", "bcp"}, false, {}, "-P", 0, true, true},
            {{"zip", "unzip"}, false, {}, "-P", 0, true, false},
            {{"keytool"}, false, {}, "-new", 0, true, false},
            {samba, false, {}, "-U", '%', true, true},
            {samba, false, {}, "--user", '%', true, true},
            {{"lftp"}, false, {}, "-u", ',', true, true},
            {{"transmission-remote"}, false, {}, "-n", ':', true, true},
            {{"transmission-remote"}, false, {}, "--auth", ':', true, true},
        };
    }();
    return rules;
}

bool isOption(const std::string& argument)
{
    return argument.size() > 1 && argument.front() == '-';
}

// "-b", "-bc", "-nbB": a cluster of one-letter switches holding `letter`.
bool clusterHolds(const std::string& argument, char letter)
{
    if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-')
        return false;
    bool letters = std::all_of(argument.begin() + 1, argument.end(),
                               [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    return letters && argument.find(letter, 1) != std::string::npos;
}

} // namespace

ToolSecrets::ToolSecrets(const std::vector<std::string>& arguments) : arguments_(arguments)
{
    if (arguments.empty())
        return;
    program_ = std::string(TextParsing::lastComponent(arguments.front()));
    for (const Rule& rule : allRules()) {
        bool named = std::any_of(rule.programs.begin(), rule.programs.end(), [&](std::string_view name) {
            return rule.prefix ? std::string_view(program_).starts_with(name) : program_ == name;
        });
        if (named)
            rules_.push_back(&rule);
    }
    findPasswordsByPlace();
}

std::optional<ToolSecrets::Option> ToolSecrets::option(std::size_t index) const
{
    const std::string& argument = arguments_[index];
    if (!isOption(argument))
        return std::nullopt;
    for (const Rule* rule : rules_) {
        if (!rule->subcommand.empty() &&
            std::find(arguments_.begin() + 1, arguments_.begin() + std::ptrdiff_t(index), rule->subcommand) ==
                arguments_.begin() + std::ptrdiff_t(index))
            continue;
        if (rule->separate && argument == rule->option)
            return Option{argument, true, rule->separator};
        if (!rule->attached || argument.size() <= rule->option.size() || !argument.starts_with(rule->option))
            continue;
        std::size_t valueStart = rule->option.size();
        if (rule->option.starts_with("--")) {
            if (argument[valueStart] != '=')
                continue; // "--username", not "--user" with a value
            ++valueStart;
        }
        std::string value = argument.substr(valueStart);
        if (value.empty())
            continue;
        std::string shownValue =
            rule->separator ? maskedAfter(value, rule->separator) : std::string(CommandLineMask::kHidden);
        return Option{argument.substr(0, valueStart) + shownValue};
    }
    return std::nullopt;
}

std::string ToolSecrets::maskedAfter(const std::string& value, char separator)
{
    std::size_t at = value.find(separator);
    if (at == std::string::npos)
        return value;
    return value.substr(0, at + 1) + std::string(CommandLineMask::kHidden);
}

void ToolSecrets::findPasswordsByPlace()
{
    std::vector<std::size_t> positional;
    for (std::size_t i = 1; i < arguments_.size(); ++i)
        if (!isOption(arguments_[i]))
            positional.push_back(i);
    auto after = [&](std::string_view word) {
        return std::find_if(positional.begin(), positional.end(),
                            [&](std::size_t i) { return arguments_[i] == word; });
    };

    if (program_ == "htpasswd") {
        // With -b the password is the last argument: "htpasswd -b FILE USER PW", "htpasswd -nb USER PW".
        bool batch = std::any_of(arguments_.begin() + 1, arguments_.end(),
                                 [](const std::string& argument) { return clusterHolds(argument, 'b'); });
        if (batch && positional.size() >= 2 && positional.back() == arguments_.size() - 1)
            byPlace_.insert(positional.back());
    } else if (program_ == "rabbitmqctl") {
        // "add_user USER PW", "change_password USER PW", "authenticate_user USER PW".
        for (std::string_view command : {"add_user", "change_password", "authenticate_user"}) {
            auto found = after(command);
            if (found != positional.end() && positional.end() - found > 2)
                byPlace_.insert(*(found + 2));
        }
    } else if (program_ == "aws") {
        // "aws configure set aws_secret_access_key VALUE".
        auto configure = after("configure");
        if (configure != positional.end() && positional.end() - configure > 3 &&
            arguments_[*(configure + 1)] == "set" && CommandLineMask::isSecretName(arguments_[*(configure + 2)]))
            byPlace_.insert(*(configure + 3));
    }
}

} // namespace quorvel
