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

// The tool rules apply to the command a wrapper runs, however many wrappers stand in front, and to each
// command of a shell string as the shell splits its words.
TEST(CommandLineMask, MasksTheCommandBehindWrappersAndInShellStrings)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"sudo", "-u", "app", "-E", "mysql", "-pPW", "db"}, "sudo -u app -E mysql -p*** db"},
        {{"sudo", "LANG=C", "sshpass", "-p", "PW", "scp", "f", "h:"}, "sudo LANG=C sshpass -p *** scp f h:"},
        {{"doas", "-u", "_pg", "redis-cli", "-a", "PW"}, "doas -u _pg redis-cli -a ***"},
        {{"env", "-u", "HOME", "-C", "/srv", "A=1", "redis-cli", "-a", "PW"},
         "env -u HOME -C /srv A=1 redis-cli -a ***"},
        {{"nice", "-n", "5", "ionice", "-c", "3", "nohup", "setsid", "mysql", "-pPW"},
         "nice -n 5 ionice -c 3 nohup setsid mysql -p***"},
        {{"timeout", "-s", "KILL", "30", "stdbuf", "-oL", "chrt", "-f", "10", "taskset", "-c", "0", "time", "-p",
          "redis-cli", "-a", "PW"},
         "timeout -s KILL 30 stdbuf -oL chrt -f 10 taskset -c 0 time -p redis-cli -a ***"},
        {{"flock", "-w", "5", "/run/lock", "xargs", "-n", "1", "firejail", "--net=none", "mysql", "-pPW"},
         "flock -w 5 /run/lock xargs -n 1 firejail --net=none mysql -p***"},
        {{"ssh", "-p", "2222", "-i", "key", "bastion", "mysql", "-pPW"}, "ssh -p 2222 -i key bastion mysql -p***"},
        {{"ssh", "bastion", "redis-cli -a PW info"}, "ssh bastion redis-cli -a *** info"},
        {{"docker", "exec", "-it", "-e", "A=1", "-u", "root", "db", "mysql", "-pPW"},
         "docker exec -it -e A=1 -u root db mysql -p***"},
        {{"podman", "--remote", "container", "run", "--rm", "--name", "x", "img", "redis-cli", "-a", "PW"},
         "podman --remote container run --rm --name x img redis-cli -a ***"},
        {{"kubectl", "exec", "-n", "prod", "mysql-0", "-c", "db", "--", "mysql", "-pPW"},
         "kubectl exec -n prod mysql-0 -c db -- mysql -p***"},
        {{"su", "-", "root", "-c", "mysql -pPW -e 'show tables'"}, "su - root -c mysql -p*** -e 'show tables'"},
        {{"runuser", "-u", "app", "--", "redis-cli", "-a", "PW"}, "runuser -u app -- redis-cli -a ***"},
        {{"/bin/bash", "-lc", "cd /srv && mysql -uapp -p'P W' app < dump.sql"},
         "/bin/bash -lc cd /srv && mysql -uapp -p*** app < dump.sql"},
        {{"sh", "-c", "redis-cli -a \"PW\" ping || sshpass -p PW2 ssh h; mysql -pPW3 | tee log"},
         "sh -c redis-cli -a *** ping || sshpass -p *** ssh h; mysql -p*** | tee log"},
        {{"sh", "-c", "PGPASSWORD=PW psql -h db"}, "sh -c PGPASSWORD=*** psql -h db"},
        // What echo or printf pipes into a command that reads a password on its input.
        {{"sh", "-c", "echo 'ann:PW' | chpasswd"}, "sh -c echo ann:*** | chpasswd"},
        {{"bash", "-c", "printf '%s' \"$PW\" | docker login -u ann --password-stdin reg.io"},
         "bash -c printf '%s' *** | docker login -u ann --password-stdin reg.io"},
        {{"sh", "-c", "echo -n PW | sudo -S apt-get update"}, "sh -c echo -n *** | sudo -S apt-get update"},
        {{"sh", "-c", "echo ann:x || chpasswd; echo hello | tee out.txt"}, "sh -c echo ann:x || chpasswd; echo hello | tee out.txt"},
        {{"sh", "-c", "curl -H 'Authorization: Bearer abcdefgh' https://h/x && echo ok # token: T"},
         "sh -c curl -H 'Authorization: ***' https://h/x && echo ok # token: ***"},
        {{"bash", "-c", "sudo sh -c \"timeout 5 mysql -pPW\""}, "bash -c sudo sh -c 'timeout 5 mysql -p***'"},
        {{"env", "-S", "mysql -pPW db"}, "env -S mysql -p*** db"},
        {{"rsync", "-e", "sshpass -p PW ssh", "-a", "src/", "h:dst/"}, "rsync -e sshpass -p *** ssh -a src/ h:dst/"},
        {{"git", "-c", "core.sshCommand=sshpass -p PW ssh", "fetch"}, "git -c core.sshCommand=sshpass -p *** ssh fetch"},
        // What a wrapper runs is masked by that command's rules only: "-p" stays a port or a flag.
        {{"sudo", "-p", "Password:", "ssh", "-p", "2222", "host"}, "sudo -p Password: ssh -p 2222 host"},
        {{"timeout", "5", "mkdir", "-p", "/tmp/a"}, "timeout 5 mkdir -p /tmp/a"},
        {{"sh", "-c", "sort -k 3 -n sizes | head -5 > /tmp/top # password"},
         "sh -c sort -k 3 -n sizes | head -5 > /tmp/top # password"},
        {{"docker", "run", "-p", "8080:80", "-e", "POSTGRES_PASSWORD=PW", "postgres:16"},
         "docker run -p 8080:80 -e POSTGRES_PASSWORD=*** postgres:16"},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(CommandLineMask::maskedLine(arguments), expected);
}

// Tools whose own options or positions carry a password, and the shapes vendors give their keys.
TEST(CommandLineMask, KnowsMoreToolsAndVendorKeyShapes)
{
    const std::string hex64(64, 'a');
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"az", "login", "-u", "app", "-p", "PW"}, "az login -u app -p ***"},
        {{"mongosh", "--host", "db", "-u", "ann", "-p", "PW"}, "mongosh --host db -u ann -p ***"},
        {{"twine", "upload", "-p", "PW", "dist/x.whl"}, "twine upload -p *** dist/x.whl"},
        {{"ipmitool", "-H", "bmc", "-U", "ADMIN", "-P", "PW", "power", "status"},
         "ipmitool -H bmc -U ADMIN -P *** power status"},
        {{"ssh-keygen", "-p", "-P", "OLD", "-N", "NEW", "-f", "id"}, "ssh-keygen -p -P *** -N *** -f id"},
        {{"openssl", "enc", "-aes-256-cbc", "-k", "PW", "-in", "a"}, "openssl enc -aes-256-cbc -k *** -in a"},
        {{"openssl", "passwd", "-6", "-salt", "xyz", "PW"}, "openssl passwd -6 -salt xyz ***"},
        {{"unrar", "x", "-pPW", "a.rar"}, "unrar x -p*** a.rar"},
        {{"snmpget", "-v3", "-A", "PW1", "-X", "PW2", "h"}, "snmpget -v3 -A *** -X *** h"},
        {{"snmpwalk", "-v2c", "-c", "COMMUNITY", "h"}, "snmpwalk -v2c -c *** h"},
        {{"doctl", "-t", "TOKEN", "compute"}, "doctl -t *** compute"},
        {{"xfreerdp", "/u:ann", "/p:PW", "/v:h"}, "xfreerdp /u:ann /p:*** /v:h"},
        {{"curl", "--oauth2-bearer", "TOKEN", "https://h"}, "curl --oauth2-bearer *** https://h"},
        {{"http", "-a", "ann:PW", "GET", "h"}, "http -a ann:*** GET h"},
        {{"etcdctl", "--user", "root:PW", "get", "/"}, "etcdctl --user root:*** get /"},
        {{"gh", "secret", "set", "KEY", "--body", "PW"}, "gh secret set KEY --body ***"},
        {{"sqlplus", "-s", "scott/PW@//db:1521/XE"}, "sqlplus -s scott/***@//db:1521/XE"},
        {{"sqlplus", "/", "as", "sysdba"}, "sqlplus / as sysdba"},
        {{"nmcli", "dev", "wifi", "connect", "Home", "password", "PW"}, "nmcli dev wifi connect Home password ***"},
        {{"nmcli", "con", "modify", "Home", "wifi-sec.psk", "PW"}, "nmcli con modify Home wifi-sec.psk ***"},
        {{"redis-cli", "CONFIG", "SET", "requirepass", "PW"}, "redis-cli CONFIG SET requirepass ***"},
        {{"redis-cli", "AUTH", "ann", "PW"}, "redis-cli AUTH ann ***"},
        {{"bw", "unlock", "PW"}, "bw unlock ***"},
        {{"vault", "login", "TOKEN"}, "vault login ***"},
        {{"vault", "login", "-method=userpass", "username=ann", "password=PW"},
         "vault login -method=userpass username=ann password=***"},
        {{"mc", "alias", "set", "s3", "https://h", "AK", "SK"}, "mc alias set s3 https://h AK ***"},
        {{"wpa_passphrase", "Home", "PW"}, "wpa_passphrase Home ***"},
        {{"rclone", "config", "create", "g", "drive", "client_secret", "S"}, "rclone config create g drive client_secret ***"},
        {{"npm", "config", "set", "//r.example.com/:_authToken", "T"}, "npm config set //r.example.com/:_authToken ***"},
        {{"npm", "config", "set", "//r.example.com/:_authToken=T"}, "npm config set //r.example.com/:_authToken=***"},
        // Keys standing alone, in the shapes their vendors publish.
        {{"app", "sk-proj-" + std::string(40, 'A'), "sk-ant-api03-" + std::string(40, 'b')}, "app *** ***"},
        {{"app", "sk_live_" + std::string(24, 'c'), "AIza" + std::string(35, 'd')}, "app *** ***"},
        {{"app", "hf_" + std::string(34, 'e'), "npm_" + std::string(36, 'f'), "dop_v1_" + hex64}, "app *** *** ***"},
        {{"app", "SG." + std::string(22, 'g') + "." + std::string(43, 'h'), "GOCSPX-" + std::string(28, 'i')},
         "app *** ***"},
        {{"app", "https://api.telegram.org/bot123456789:" + std::string(35, 'j') + "/getMe"},
         "app https://api.telegram.org/bot***/getMe"},
        {{"curl", "https://hooks.slack.com/services/T0/B0/" + std::string(24, 'k')},
         "curl https://hooks.slack.com/services/T0/B0/***"},
        {{"app", "-----BEGIN OPENSSH PRIVATE KEY-----\nb3Blbn\n-----END OPENSSH PRIVATE KEY-----"},
         "app -----BEGIN OPENSSH PRIVATE KEY-----***-----END OPENSSH PRIVATE KEY-----"},
        {{"app", "key=-----BEGIN PRIVATE KEY-----\nMIIE"}, "app key=***"},
        {{"git", "clone", "https://0123456789abcdef0123456789abcdef01234567@git.example.com/r.git"},
         "git clone https://***@git.example.com/r.git"},
        {{"curl", "https://b.s3.amazonaws.com/o?X-Amz-Date=20240101T000000Z&X-Amz-Signature=" + hex64 + "&x=1"},
         "curl https://b.s3.amazonaws.com/o?X-Amz-Date=20240101T000000Z&X-Amz-Signature=***&x=1"},
        {{"wget", "https://a.blob.core.windows.net/c/f?sv=2022-11-02&sig=abc%3D"},
         "wget https://a.blob.core.windows.net/c/f?sv=2022-11-02&sig=***"},
        {{"app", "--producer-property", "sasl.jaas.config=x required username=\"u\" password=\"PW\";"},
         "app --producer-property sasl.jaas.config=x required username=\"u\" password=\"***\";"},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(CommandLineMask::maskedLine(arguments), expected);
}

// Option names read as words: a secret's word makes the value secret unless a later word says it is something
// else; a file's path is where a secret is kept; a tool's own short options mean what that tool says.
TEST(CommandLineMask, LeavesHarmlessLookAlikesVisible)
{
    const std::vector<std::vector<std::string>> cases = {
        {"train", "--token-limit", "5000", "--max-tokens", "2048"},
        {"sort", "--key", "2,2", "-t", ",", "data.csv"},
        {"certbot", "--rsa-key-size", "4096", "--key-type", "ecdsa"},
        {"app", "--auth-type", "basic", "--auth-timeout", "30", "--key-id", "alias/app"},
        {"hcloud", "ssh-key", "create", "--public-key", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIHr6 me@laptop"},
        {"openvpn", "--auth-user-pass", "/etc/openvpn/creds.txt", "--tls-auth", "ta.key"},
        {"vncviewer", "-passwd", "/home/me/.vnc/passwd", "host:1"},
        {"openssl", "req", "-key", "server.key", "-passin", "file:/run/keypass"},
        {"notify-send", "Bearer", "of news"},
        {"ls", "/token", "/tmp"},
        {"ssh", "-o", "PasswordAuthentication=no", "-o", "PreferredAuthentications=publickey", "h"},
        {"mysql", "-h", "db", "-P", "3306", "-u", "app"},
        {"timeout", "5", "ping", "-c", "3", "example.com"},
        {"wget", "-c", "https://example.com/big.iso"},
        {"kubectl", "create", "secret", "generic", "app", "--from-file=password.txt"},
        {"git", "clone", "https://anonymous@example.com/r.git", "ssh://git@github.com/o/r.git"},
        {"docker", "exec", "3f4e5d6c7b8a9f0e1d2c3b4a5f6e7d8c9b0a1f2e3d4c5b6a7f8e9d0c1b2a3f4e", "ps"},
        {"python", "-m", "sk-learn-tools", "--profile", "AIza-short"},
    };
    for (const auto& arguments : cases) {
        std::string joined;
        for (const auto& argument : arguments)
            joined += (joined.empty() ? "" : " ") + argument;
        EXPECT_EQ(CommandLineMask::maskedLine(arguments), joined);
    }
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

// Wrappers and shell strings are followed a few levels deep, as far as real command lines go; a crafted one
// with thousands of wrappers, deep nesting or a megabyte of quotes and operators costs linear time.
TEST(CommandLineMask, FollowsWrappersToABoundedDepth)
{
    std::string nested = "mysql -pPW";
    for (int level = 0; level < 5; ++level) {
        std::string quoted = "\"";
        for (char c : nested) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        nested = "sh -c " + quoted + "\"";
    }
    EXPECT_EQ(CommandLineMask::maskedLine({"sh", "-c", nested}).find("PW"), std::string::npos);

    const std::size_t megabyte = 1 << 20;
    std::vector<std::string> wrappers(200'000, "sudo");
    wrappers.insert(wrappers.end(), {"mysql", "-pPW"});
    std::vector<std::string> logins = {"docker", "login"};
    logins.insert(logins.end(), 200'000, "-p");
    const std::vector<std::vector<std::string>> shapes = {
        wrappers,
        logins,
        {"sh", "-c", std::string(megabyte, '\'')},
        {"sh", "-c", std::string(megabyte, ';')},
        {"sh", "-c", std::string(megabyte, '\\')},
        {"sh", "-c", std::string(megabyte, '<')},
        {"bash", "-c", [&] {
             std::string text;
             while (text.size() < megabyte)
                 text += "$(sudo sh -c \"env ";
             return text;
         }()},
        {"ssh", "h", [&] {
             std::string text;
             while (text.size() < megabyte)
                 text += "sshpass -p x ";
             return text;
         }()},
    };
    for (const auto& arguments : shapes) {
        std::size_t size = 0;
        for (const auto& argument : arguments)
            size += argument.size() + 1;
        EXPECT_LE(CommandLineMask::maskedLine(arguments).size(), size * 4);
    }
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
