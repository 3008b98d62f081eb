#include "QuorvelCore/ProcessDetails/CommandLineMask.hpp"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(CommandLineMask, HidesSecretLookingValues)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"tool", "--password=hunter2", "--user=ann"}, "tool --password=*** --user=ann"},
        {{"tool", "--api-key", "abc123", "next"}, "tool --api-key *** next"},
        {{"tool", "--client_secret=s", "--accessToken=t", "-token", "x"},
         "tool --client_secret=*** --accessToken=*** -token ***"},
        {{"env", "GITHUB_TOKEN=ghp_1", "AWS_SECRET_ACCESS_KEY=k", "PATH=/bin", "node"},
         "env GITHUB_TOKEN=*** AWS_SECRET_ACCESS_KEY=*** PATH=/bin node"},
        {{"git", "clone", "https://ann:s3cret@example.com/repo.git"},
         "git clone https://ann:***@example.com/repo.git"},
        {{"psql", "postgres://app:pw@db:5432/main"}, "psql postgres://app:***@db:5432/main"},
        {{"curl", "-H", "Authorization: Bearer eyJhbGciOi", "https://api"},
         "curl -H Authorization: *** https://api"},
        {{"curl", "-H", "X-Api-Key:abc", "-H", "Accept: json"}, "curl -H X-Api-Key:*** -H Accept: json"},
        {{"tool", "--header", "Bearer", "abc"}, "tool --header Bearer ***"},
        {{"tool", "--auth=Bearer abc"}, "tool --auth=***"},
        {{"mysql", "-uroot", "-pS3cret", "db"}, "mysql -uroot -p*** db"},
        {{"/usr/bin/mariadb", "-p", "db"}, "/usr/bin/mariadb -p db"},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(CommandLineMask::maskedLine(arguments), expected);
}

TEST(CommandLineMask, LeavesOrdinaryArgumentsAlone)
{
    const std::vector<std::vector<std::string>> cases = {
        {"ssh", "-p", "2222", "host"},                       // -p is a port outside the mysql family
        {"app", "--keyboard-layout=us", "--max-tokens=512"}, // key and token only as whole words
        {"app", "--no-password", "file.txt"},                // a switch, not a value
        {"app", "--title", "Basic Editor"},                  // an ordinary word after "Basic"
        {"git", "clone", "https://example.com/repo.git"},    // no credentials in the URL
        {"/opt/password-manager/bin/app", "--sync"},         // the program itself is not a value
    };
    for (const auto& arguments : cases) {
        std::string joined;
        for (const auto& argument : arguments)
            joined += (joined.empty() ? "" : " ") + argument;
        EXPECT_EQ(CommandLineMask::maskedLine(arguments), joined);
    }
}

} // namespace
} // namespace quorvel
