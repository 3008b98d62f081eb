#pragma once
// Command lines often carry secrets (--password=..., API_TOKEN=..., https://user:pass@host, "Authorization:
// Bearer ..."). Whatever shows, copies, reports or logs a command line uses the masked form made here; the
// raw arguments stay in memory only.

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class CommandLineMask {
public:
    // What a hidden value is replaced with.
    static constexpr std::string_view kHidden = "***";

    // The arguments with every secret-looking value replaced by kHidden. They are read command by command:
    // the command behind each wrapper ("sudo", "timeout 30", "docker exec db") and each command of a shell
    // string ("sh -c 'a && b'") by its own tool's rules, a few levels deep.
    static std::vector<std::string> masked(const std::vector<std::string>& arguments);
    // The masked arguments joined by single spaces.
    static std::string maskedLine(const std::vector<std::string>& arguments);

    // An option or variable name that names a secret ("--password", "api_key", "GITHUB_TOKEN",
    // "--client-secret").
    static bool isSecretName(std::string_view name);
};

} // namespace quorvel
