#pragma once
// Tools that take a password in a shape of their own: an option whose name says nothing ("redis-cli -a PW",
// "ldapsearch -w PW", "7z -pPW"), a user and password in one value ("smbclient -U user%PW", "lftp -u user,PW"),
// or a password by its place ("htpasswd -b FILE USER PW", "rabbitmqctl add_user USER PW"). The option names
// are each tool's own: "-p" is a port for ssh and a flag for mkdir, so a rule applies only to its tool.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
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

    // The rules of the tool that `arguments` run (their first is the program).
    explicit ToolSecrets(const std::vector<std::string>& arguments);

    // The argument at `index` when it is one of the tool's secret-carrying options.
    std::optional<Option> option(std::size_t index) const;
    // Whether the argument at `index` is a password the tool takes by its place.
    bool isSecretByPlace(std::size_t index) const { return byPlace_.count(index) > 0; }

    // "user%PW" → "user%***" for the separator "%"; a value without the separator is only a user and stays.
    static std::string maskedAfter(const std::string& value, char separator);

    // One secret-carrying option of a set of tools (defined with the table of them).
    struct Rule;

private:
    void findPasswordsByPlace();

    const std::vector<std::string>& arguments_;
    std::string program_;
    std::vector<const Rule*> rules_;
    std::set<std::size_t> byPlace_;
};

} // namespace quorvel
