#pragma once
// Tools that take a password in a shape of their own: an option whose name says nothing ("redis-cli -a PW",
// "ldapsearch -w PW", "7z -pPW", "xfreerdp /p:PW"), a user and password in one value ("smbclient -U
// user%PW", "lftp -u user,PW", "sqlplus user/PW@db"), or a password by its place ("htpasswd -b FILE USER
// PW", "rabbitmqctl add_user USER PW", "nmcli … password PW"). The option names are each tool's own: "-p" is
// a port for ssh and a flag for mkdir, so a rule applies only to its tool.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class ToolSecrets {
public:
    // How an option that carries a secret shows, and what the argument after it holds.
    struct Option {
        std::string shown;
        bool nextIsSecret = false;
        // When the next argument is a secret: 0 when all of it is, else the character after which it is
        // ("user:PW").
        char nextSeparator = 0;
    };

    // The rules of the command that runs from `arguments[begin]` (its program) up to `end`.
    ToolSecrets(const std::vector<std::string>& arguments, std::size_t begin, std::size_t end);

    // The argument at `index` when it is one of the tool's secret-carrying options.
    std::optional<Option> option(std::size_t index) const;
    // How the argument at `index` shows when the tool takes a password there by its place.
    std::optional<std::string> shownByPlace(std::size_t index) const;
    // Whether any rule of this table applies to the tool.
    bool hasRules() const { return !rules_.empty() || !byPlace_.empty(); }
    // Whether the tool's option names never name a secret ("sort --key 2,2").
    bool optionNamesAreNotSecrets() const;
    // Whether the tool takes options as "/name" and "/name:value", as tools from Windows do.
    bool takesSlashOptions() const;

    // When the command from `begin` to `end` reads a password on its standard input ("chpasswd", "sudo -S",
    // "docker login --password-stdin"): 0 when all of each line is one, else the character after which it is
    // ("user:PW" for chpasswd).
    static std::optional<char> stdinSecret(const std::vector<std::string>& arguments, std::size_t begin,
                                           std::size_t end);

    // "user%PW" → "user%***" for the separator "%"; a value without the separator is only a user and stays.
    static std::string maskedAfter(const std::string& value, char separator);

    // One secret-carrying option of a set of tools (defined with the table of them).
    struct Rule;

private:
    void findPasswordsByPlace();
    void findPairs(std::size_t from);
    std::vector<std::size_t> positionalsAfter(std::string_view word) const;

    const std::vector<std::string>& arguments_;
    std::size_t begin_;
    std::size_t end_;
    std::string program_;
    std::vector<const Rule*> rules_;
    std::vector<std::size_t> subcommandAt_; // for each rule, where its subcommand stands (`end_` if nowhere)
    std::vector<std::size_t> positional_;
    std::map<std::size_t, std::string> byPlace_;
};

} // namespace quorvel
