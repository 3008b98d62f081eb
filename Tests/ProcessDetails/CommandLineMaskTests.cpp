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

TEST(CommandLineMask, HidesSecretsInEveryShapeToolsTakeThem)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        // A process that rewrote its command line into one string.
        {{"worker --password=x --user=ann"}, "worker --password=*** --user=ann"},
        {{"worker: --token abc", "--slot", "2"}, "worker: --token *** --slot 2"},
        {{"mysql", "-pmy_password_1", "db"}, "mysql -p*** db"},
        {{"curl", "-u", "user:pw", "https://h"}, "curl -u user:*** https://h"},
        {{"curl", "--user", "user:pw"}, "curl --user user:***"},
        {{"curl", "-uuser:pw"}, "curl -uuser:***"},
        {{"curl", "-u", "ann"}, "curl -u ann"},
        {{"sshpass", "-p", "x", "ssh", "host"}, "sshpass -p *** ssh host"},
        {{"sshpass", "-pSecret", "ssh"}, "sshpass -p*** ssh"},
        {{"vpn", "--pw", "x"}, "vpn --pw ***"},
        {{"tool.exe", "/password", "x", "/quiet"}, "tool.exe /password *** /quiet"},
        {{"tool", "--db-password:x"}, "tool --db-password:***"},
        {{"curl", "-H", "PRIVATE-TOKEN: x"}, "curl -H PRIVATE-TOKEN: ***"},
        {{"docker", "run", "--env=SECRET_KEY=x", "img"}, "docker run --env=SECRET_KEY=*** img"},
        {{"app", "https://h/cb?token=x&page=2"}, "app https://h/cb?token=***&page=2"},
        {{"app", "https://h/cb?a=1&access_token=x#top"}, "app https://h/cb?a=1&access_token=***#top"},
        {{"app", "https://user:p@ss@host/x"}, "app https://user:***@host/x"},
        {{"openssl", "rsa", "-passin", "pass:x"}, "openssl rsa -passin pass:***"},
        {{"app", R"({"password":"x","user":"ann"})"}, R"(app {"password":"***","user":"ann"})"},
        {{"app", R"({"api_key": "a\"b", "n": 1})"}, R"(app {"api_key": "***", "n": 1})"},
        {{"app", "line one\nline two\t\x01"}, "app line one\\nline two\\t\\x01"},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(CommandLineMask::maskedLine(arguments), expected) << arguments.back();
}

// Any user can start a process with megabyte-long arguments: each rule must stay linear and shallow.
TEST(CommandLineMask, HugeArgumentsAreMaskedWithoutBacktracking)
{
    const std::size_t megabyte = 1 << 20;
    const std::vector<std::string> shapes = {
        std::string(megabyte, 'a'),
        "https://" + std::string(megabyte, 'a'),
        "https://u:" + std::string(megabyte, '@'),
        std::string(megabyte / 4, ':') + std::string(megabyte / 4, '='),
        "Bearer " + std::string(megabyte, ' ') + "x",
        std::string(megabyte / 8, 'x') + std::string(megabyte / 8, '/') + "://",
        "{\"password\":\"" + std::string(megabyte, '\\'),
        "?token=" + std::string(megabyte, 'a'),
    };
    for (const auto& shape : shapes) {
        auto masked = CommandLineMask::masked({"tool", shape});
        ASSERT_EQ(masked.size(), 2u);
        EXPECT_LE(masked[1].size(), shape.size() * 4);
    }
    EXPECT_EQ(CommandLineMask::maskedLine({"tool", "--password=" + std::string(megabyte, 'x')}),
              "tool --password=***");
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
        {"ssh", "-p", "22", "https://example.com:8443/a?page=2"},
        {"app", "--mode", "fast:1", "https://token.example.com/x"},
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
