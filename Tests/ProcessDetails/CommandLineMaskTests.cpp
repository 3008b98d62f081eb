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
        {{"app", "report\u202Efdp.exe", "\xC2\x9B" "2J"}, "app report\\u202efdp.exe \\u009b2J"},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(CommandLineMask::maskedLine(arguments), expected) << arguments.back();
}

// Tools that take secrets in shapes of their own, well-known token shapes anywhere in an argument, and the
// harmless arguments that look like them: each row is the command line and what is shown of it.
TEST(CommandLineMask, KnownToolsAndTokenShapes)
{
    const std::string ghp = "ghp_" + std::string(36, 'a');
    const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.c2lnbmF0dXJl";
    const std::string awsKeyID = "AKIAIOSFODNN7EXAMPLE";
    const std::string awsSecret = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"redis-cli", "-h", "cache", "-a", "PW"}, "redis-cli -h cache -a ***"},
        {{"redis-server", "--requirepass", "PW"}, "redis-server --requirepass ***"},
        {{"docker", "login", "-u", "ann", "-p", "PW", "reg.io"}, "docker login -u ann -p *** reg.io"},
        {{"aws", "configure", "set", "aws_secret_access_key", "V"}, "aws configure set aws_secret_access_key ***"},
        {{"git", "clone", "https://" + ghp + "@github.com/o/r.git"}, "git clone https://***@github.com/o/r.git"},
        {{"tool", ghp, "gho_" + std::string(36, 'b')}, "tool *** ***"},
        {{"tool", "--x=github_pat_" + std::string(82, 'c')}, "tool --x=***"},
        {{"bot", "xoxb-123456-789012-abcdef"}, "bot ***"},
        {{"tool", jwt}, "tool ***"},
        {{"vault", "login", "hvs.CAESIJ" + std::string(20, 'd')}, "vault login ***"},
        {{"tool", awsKeyID, awsSecret, "us-east-1"}, "tool *** *** us-east-1"},
        {{"tool", awsKeyID + ":" + awsSecret}, "tool ***"},
        {{"ldapsearch", "-x", "-D", "cn=admin", "-w", "PW"}, "ldapsearch -x -D cn=admin -w ***"},
        {{"mosquitto_pub", "-u", "ann", "-P", "PW", "-t", "a"}, "mosquitto_pub -u ann -P *** -t a"},
        {{"sqlcmd", "-S", "db", "-U", "sa", "-P", "PW"}, "sqlcmd -S db -U sa -P ***"},
        {{"unzip", "-P", "PW", "a.zip"}, "unzip -P *** a.zip"},
        {{"7z", "x", "-pPW", "a.7z"}, "7z x -p*** a.7z"},
        {{"keytool", "-list", "-storepass", "PW", "-keypass", "PW2"}, "keytool -list -storepass *** -keypass ***"},
        {{"smbclient", "//srv/share", "-U", "ann%PW"}, "smbclient //srv/share -U ann%***"},
        {{"lftp", "-u", "ann,PW", "ftp.example.com"}, "lftp -u ann,*** ftp.example.com"},
        {{"transmission-remote", "-n", "ann:PW", "-l"}, "transmission-remote -n ann:*** -l"},
        {{"rabbitmqctl", "add_user", "ann", "PW"}, "rabbitmqctl add_user ann ***"},
        {{"htpasswd", "-b", "/etc/pw", "ann", "PW"}, "htpasswd -b /etc/pw ann ***"},
        {{"htpasswd", "-nbB", "ann", "PW"}, "htpasswd -nbB ann ***"},
        // Kept visible: what only looks like a secret.
        {{"app", "https://h/cb?access_token=X&page=2"}, "app https://h/cb?access_token=***&page=2"},
        {{"app", "--password-file=/run/secrets/pw", "--passphrase-fd", "0"},
         "app --password-file=/run/secrets/pw --passphrase-fd 0"},
        {{"docker", "login", "--password-stdin", "-u", "ann"}, "docker login --password-stdin -u ann"},
        {{"docker", "run", "-p", "8080:80", "img"}, "docker run -p 8080:80 img"},
        {{"ssh", "-p", "2222", "host"}, "ssh -p 2222 host"},
        {{"mkdir", "-p", "/tmp/a/b"}, "mkdir -p /tmp/a/b"},
        {{"app", "--max-tokens=512"}, "app --max-tokens=512"},
        {{"grep", "-r", "password", "src"}, "grep -r password src"},
        {{"redis-cli", "-p", "6380"}, "redis-cli -p 6380"},
        {{"htpasswd", "-c", "/etc/pw", "ann"}, "htpasswd -c /etc/pw ann"},
        {{"lftp", "-u", "ann", "ftp.example.com"}, "lftp -u ann ftp.example.com"},
        {{"7z", "x", "-p", "a.7z"}, "7z x -p a.7z"},
        {{"aws", "configure", "set", "region", "eu-west-1"}, "aws configure set region eu-west-1"},
        {{"git", "log", "-p", "ghp_short", "eyJ.eyJ.x"}, "git log -p ghp_short eyJ.eyJ.x"},
        {{"tool", awsKeyID + "X", awsSecret}, "tool " + awsKeyID + "X " + awsSecret},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(CommandLineMask::maskedLine(arguments), expected) << arguments.front();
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
        [&] {
            std::string headers = "eyJaaaaaaaaa.eyJ";
            for (std::size_t i = 0; i < megabyte / 4; ++i)
                headers += "-eyJ";
            return headers;
        }(),
        std::string(megabyte, '\xe2') + "\u202e",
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
