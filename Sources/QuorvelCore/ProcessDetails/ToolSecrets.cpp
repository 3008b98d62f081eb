#include "QuorvelCore/ProcessDetails/ToolSecrets.hpp"

#include "QuorvelCore/ProcessDetails/CommandLineMask.hpp"
#include "QuorvelShared/TextParsing.hpp"

#include <algorithm>
#include <cctype>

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

const std::string hidden(CommandLineMask::kHidden);

const std::vector<Rule>& allRules()
{
    static const std::vector<Rule> rules = [] {
        const std::vector<std::string_view> samba{"smbclient", "rpcclient", "smbcacls", "smbget", "smbtree"};
        const std::vector<std::string_view> logins{"docker", "podman", "nerdctl", "buildah", "skopeo", "helm",
                                                   "oras", "crane"};
        const std::vector<std::string_view> sevenZip{"7z", "7za", "7zr", "7zz"};
        const std::vector<std::string_view> mosquitto{"mosquitto_pub", "mosquitto_sub", "mosquitto_rr"};
        const std::vector<std::string_view> freerdp{"xfreerdp", "xfreerdp3", "wlfreerdp", "sdl-freerdp",
                                                    "sdl-freerdp3", "freerdp"};
        const std::vector<std::string_view> poppler{"pdftotext", "pdftoppm", "pdftocairo", "pdfinfo",
                                                    "pdfimages", "pdffonts", "pdfdetach", "pdftohtml",
                                                    "pdfseparate", "pdfattach", "pdfsig"};
        const std::vector<std::string_view> ncftp{"ncftp", "ncftpget", "ncftpput", "ncftpls"};
        const std::vector<std::string_view> httpie{"http", "https", "httpie"};
        return std::vector<Rule>{
            // "-p" alone makes these ask for the password; only a joined value is one.
            {{"mysql", "mariadb"}, true, {}, "-p", 0, false, true},
            {sevenZip, false, {}, "-p", 0, false, true},
            {{"rar", "unrar"}, false, {}, "-p", 0, false, true},
            {{"sshpass"}, false, {}, "-p", 0, true, true},
            {{"curl"}, true, {}, "-u", ':', true, true},
            {{"curl"}, true, {}, "--user", ':', true, true},
            {{"curl"}, true, {}, "-U", ':', true, true},
            {{"curl"}, true, {}, "--proxy-user", ':', true, true},
            {httpie, false, {}, "-a", ':', true, true},
            {httpie, false, {}, "--auth", ':', true, true},
            {{"etcdctl"}, false, {}, "--user", ':', true, true},
            {{"redis-cli"}, false, {}, "-a", 0, true, false},
            {logins, false, "login", "-p", 0, true, true},
            {{"az"}, false, "login", "-p", 0, true, false},
            {{"twine"}, false, {}, "-p", 0, true, false},
            {{"mycli"}, false, {}, "-p", 0, true, true},
            {{"mongo"}, true, {}, "-p", 0, true, false},
            {{"cqlsh"}, false, {}, "-p", 0, true, false},
            {{"rdesktop"}, false, {}, "-p", 0, true, true},
            {{"doctl"}, false, {}, "-t", 0, true, true},
            {{"ipmitool"}, false, {}, "-P", 0, true, true},
            {{"ipmitool"}, false, {}, "-k", 0, true, false},
            {{"ipmitool"}, false, {}, "-y", 0, true, false},
            {{"ssh-keygen"}, false, {}, "-N", 0, true, true},
            {{"ssh-keygen"}, false, {}, "-P", 0, true, true},
            {{"openssl"}, false, {}, "-k", 0, true, false},
            {{"snmp"}, true, {}, "-c", 0, true, true},
            {{"snmp"}, true, {}, "-A", 0, true, true},
            {{"snmp"}, true, {}, "-X", 0, true, true},
            {freerdp, false, {}, "/p:", 0, false, true},
            {freerdp, false, {}, "/gp:", 0, false, true},
            {freerdp, false, {}, "/pth:", 0, false, true},
            {{"gh"}, false, "secret", "-b", 0, true, true},
            {{"gh"}, false, "secret", "--body", 0, true, true},
            {{"ldap"}, true, {}, "-w", 0, true, true},
            {{"ldappasswd"}, false, {}, "-s", 0, true, true},
            {{"ldappasswd"}, false, {}, "-a", 0, true, true},
            {mosquitto, false, {}, "-P", 0, true, false},
            {{"sqlcmd", "bcp", "tsql", "sqsh"}, false, {}, "-P", 0, true, true},
            {{"zip", "unzip"}, false, {}, "-P", 0, true, false},
            {poppler, false, {}, "-opw", 0, true, false},
            {poppler, false, {}, "-upw", 0, true, false},
            {ncftp, false, {}, "-p", 0, true, false},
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

bool equalsIgnoringCase(std::string_view text, std::string_view lowerWord)
{
    return TextParsing::lowercased(text) == lowerWord;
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

// Oracle's "user/password@database" (sqlplus, rman, expdp, sqlldr; also as "userid=…"): the password runs
// from the first "/" to the "@" after it or the end. "/ as sysdba", "/nolog" and "@script.sql" carry none.
std::optional<std::string> oracleLogin(const std::string& argument)
{
    std::size_t start = argument.starts_with("userid=") ? 7 : 0;
    std::size_t slash = argument.find('/', start);
    if (slash == std::string::npos || slash == start || argument[start] == '@' || argument[start] == '-')
        return std::nullopt;
    bool user = std::all_of(argument.begin() + std::ptrdiff_t(start), argument.begin() + std::ptrdiff_t(slash),
                            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#'; });
    if (!user)
        return std::nullopt;
    std::size_t at = argument.find('@', slash);
    return argument.substr(0, slash + 1) + hidden + (at == std::string::npos ? "" : argument.substr(at));
}

bool isOracleTool(std::string_view program)
{
    for (std::string_view tool : {"sqlplus", "sql", "rman", "expdp", "impdp", "exp", "imp", "sqlldr", "dgmgrl"})
        if (program == tool)
            return true;
    return false;
}

} // namespace

ToolSecrets::ToolSecrets(const std::vector<std::string>& arguments, std::size_t begin, std::size_t end)
    : arguments_(arguments), begin_(begin), end_(std::min(end, arguments.size()))
{
    if (begin_ >= end_)
        return;
    program_ = std::string(TextParsing::lastComponent(arguments[begin_]));
    for (const Rule& rule : allRules()) {
        bool named = std::any_of(rule.programs.begin(), rule.programs.end(), [&](std::string_view name) {
            return rule.prefix ? std::string_view(program_).starts_with(name) : program_ == name;
        });
        if (!named)
            continue;
        rules_.push_back(&rule);
        // Where the rule's subcommand first stands (found once: a command line may hold many options).
        auto first = arguments.begin() + std::ptrdiff_t(begin_ + 1);
        auto last = arguments.begin() + std::ptrdiff_t(end_);
        subcommandAt_.push_back(rule.subcommand.empty() ? begin_ : std::size_t(std::find(first, last, rule.subcommand) - arguments.begin()));
    }
    for (std::size_t i = begin_ + 1; i < end_; ++i)
        if (!isOption(arguments_[i]))
            positional_.push_back(i);
    findPasswordsByPlace();
}

std::optional<ToolSecrets::Option> ToolSecrets::option(std::size_t index) const
{
    const std::string& argument = arguments_[index];
    if (!isOption(argument) && !(argument.size() > 1 && argument.front() == '/'))
        return std::nullopt;
    for (std::size_t r = 0; r < rules_.size(); ++r) {
        const Rule* rule = rules_[r];
        if (index <= subcommandAt_[r])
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
        std::string shownValue = rule->separator ? maskedAfter(value, rule->separator) : hidden;
        return Option{argument.substr(0, valueStart) + shownValue};
    }
    return std::nullopt;
}

std::optional<std::string> ToolSecrets::shownByPlace(std::size_t index) const
{
    auto found = byPlace_.find(index);
    if (found == byPlace_.end())
        return std::nullopt;
    return found->second;
}

bool ToolSecrets::optionNamesAreNotSecrets() const
{
    for (std::string_view tool : {"sort", "uniq", "cut", "join", "comm", "paste", "column"})
        if (program_ == tool)
            return true;
    return false;
}

bool ToolSecrets::takesSlashOptions() const
{
    if (program_.size() > 4 && equalsIgnoringCase(std::string_view(program_).substr(program_.size() - 4), ".exe"))
        return true;
    return std::any_of(rules_.begin(), rules_.end(),
                       [](const Rule* rule) { return rule->option.starts_with("/"); });
}

std::optional<char> ToolSecrets::stdinSecret(const std::vector<std::string>& arguments, std::size_t begin,
                                             std::size_t end)
{
    if (begin >= end)
        return std::nullopt;
    std::string_view program = TextParsing::lastComponent(arguments[begin]);
    if (program == "chpasswd" || program == "chgpasswd")
        return ':'; // lines of "user:password"
    for (std::size_t i = begin + 1; i < end; ++i) {
        const std::string& argument = arguments[i];
        if (program == "sudo" && clusterHolds(argument, 'S'))
            return 0;
        // "--password-stdin", "--passwd-on-stdin", "--stdin" of passwd: a secret word, and stdin.
        if (program == "gh" && argument == "--with-token")
            return 0;
        bool stdinOption = argument.starts_with("--") && argument.ends_with("stdin");
        if (stdinOption && (program == "passwd" || CommandLineMask::isSecretName(argument.substr(0, argument.size() - 5))))
            return 0;
    }
    return std::nullopt;
}

std::string ToolSecrets::maskedAfter(const std::string& value, char separator)
{
    std::size_t at = value.find(separator);
    if (at == std::string::npos)
        return value;
    return value.substr(0, at + 1) + hidden;
}

// The positional arguments after the first one that is `word` (any case), in order.
std::vector<std::size_t> ToolSecrets::positionalsAfter(std::string_view word) const
{
    auto found = std::find_if(positional_.begin(), positional_.end(),
                              [&](std::size_t i) { return equalsIgnoringCase(arguments_[i], word); });
    if (found == positional_.end())
        return {};
    return {found + 1, positional_.end()};
}

// "NAME VALUE" pairs among the positional arguments from `from` on ("nmcli con modify X wifi-sec.psk PW",
// "rclone config create R drive client_secret S", "redis-cli CONFIG SET requirepass PW", "npm config set
// //registry/:_authToken T"): the value of a secret name is hidden.
void ToolSecrets::findPairs(std::size_t from)
{
    for (std::size_t k = from; k + 1 < positional_.size(); ++k) {
        std::string_view name = arguments_[positional_[k]];
        name = name.substr(std::min(name.size(), name.find_last_of(":/") + 1));
        if (CommandLineMask::isSecretName(name)) {
            byPlace_[positional_[k + 1]] = hidden;
            ++k;
        }
    }
}

void ToolSecrets::findPasswordsByPlace()
{
    auto hide = [&](std::size_t index) { byPlace_[index] = hidden; };
    auto firstPositionalIs = [&](std::string_view word) {
        return !positional_.empty() && arguments_[positional_.front()] == word;
    };
    if (program_ == "htpasswd") {
        // With -b the password is the last argument: "htpasswd -b FILE USER PW", "htpasswd -nbB USER PW".
        bool batch = std::any_of(arguments_.begin() + std::ptrdiff_t(begin_ + 1),
                                 arguments_.begin() + std::ptrdiff_t(end_),
                                 [](const std::string& argument) { return clusterHolds(argument, 'b'); });
        if (batch && positional_.size() >= 2 && positional_.back() == end_ - 1)
            hide(positional_.back());
    } else if (program_ == "rabbitmqctl") {
        // "add_user USER PW", "change_password USER PW", "authenticate_user USER PW".
        for (std::string_view command : {"add_user", "change_password", "authenticate_user"})
            if (auto after = positionalsAfter(command); after.size() >= 2)
                hide(after[1]);
    } else if (program_ == "aws") {
        // "aws configure set aws_secret_access_key VALUE".
        if (auto after = positionalsAfter("configure"); after.size() >= 3 && arguments_[after[0]] == "set")
            findPairs(std::size_t(std::find(positional_.begin(), positional_.end(), after[1]) - positional_.begin()));
    } else if (isOracleTool(program_)) {
        for (std::size_t i = begin_ + 1; i < end_; ++i)
            if (auto shown = oracleLogin(arguments_[i]))
                byPlace_[i] = *shown;
    } else if (program_ == "nmcli") {
        findPairs(0);
    } else if (program_ == "redis-cli") {
        if (auto after = positionalsAfter("config"); after.size() >= 3 && equalsIgnoringCase(arguments_[after[0]], "set"))
            findPairs(std::size_t(std::find(positional_.begin(), positional_.end(), after[1]) - positional_.begin()));
        if (auto after = positionalsAfter("auth"); !after.empty())
            hide(after[std::min<std::size_t>(after.size(), 2) - 1]); // "AUTH PW", "AUTH USER PW"
    } else if (program_ == "rclone") {
        if (firstPositionalIs("config") && positional_.size() > 4)
            findPairs(4); // "config create|update NAME TYPE key value…"
        if (auto after = positionalsAfter("obscure"); !after.empty())
            hide(after[0]);
    } else if (program_ == "npm" || program_ == "yarn" || program_ == "pnpm") {
        if (auto after = positionalsAfter("config"); after.size() >= 3 && arguments_[after[0]] == "set")
            findPairs(std::size_t(std::find(positional_.begin(), positional_.end(), after[1]) - positional_.begin()));
    } else if (program_ == "bw") {
        if (auto after = positionalsAfter("unlock"); !after.empty())
            hide(after[0]); // "bw unlock PW"
        if (auto after = positionalsAfter("login"); after.size() >= 2)
            hide(after[1]); // "bw login EMAIL PW"
    } else if (program_ == "vault") {
        // "vault login TOKEN"; "vault login -method=userpass username=ann password=PW" names its values.
        if (auto after = positionalsAfter("login"); !after.empty() && arguments_[after[0]].find('=') == std::string::npos)
            hide(after[0]);
    } else if (program_ == "mc") {
        // "mc alias set NAME URL ACCESS_KEY SECRET_KEY", "mc config host add NAME URL ACCESS_KEY SECRET_KEY".
        for (std::string_view verb : {"set", "add"})
            if (auto after = positionalsAfter(verb); after.size() >= 4)
                hide(after[3]);
    } else if (program_ == "wpa_passphrase") {
        if (positional_.size() >= 2)
            hide(positional_[1]); // "wpa_passphrase SSID PASSPHRASE"
    } else if (program_ == "isql" || program_ == "iusql") {
        if (positional_.size() >= 3)
            hide(positional_[2]); // "isql DSN USER PASSWORD"
    } else if (program_ == "mysqladmin" || program_ == "mariadb-admin") {
        if (auto after = positionalsAfter("password"); !after.empty())
            hide(after[0]); // "mysqladmin -u root password NEW"
    } else if (program_ == "openssl") {
        if (auto after = positionalsAfter("passwd"); !after.empty())
            hide(after.back()); // "openssl passwd -6 -salt S PW": the salt, then the password
    }
}

} // namespace quorvel
