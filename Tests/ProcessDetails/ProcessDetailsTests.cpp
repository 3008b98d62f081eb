#include "QuorvelCore/ProcessDetails/ProcessDetails.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

// A /proc tree with one process: its arguments, an environment that must never be read, and descriptors.
class FixtureProc : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const char arguments[] = "/usr/bin/tool\0--password=hunter2\0file name.txt\0";
        static const char environment[] = "API_TOKEN=never-shown\0";
        folder.write("100/cmdline", std::string(arguments, sizeof arguments - 1));
        folder.write("100/environ", std::string(environment, sizeof environment - 1));
        std::filesystem::create_directories(folder.path() + "/100/fd");
        int fd = 0;
        auto link = [&](const std::string& target) {
            symlink(target.c_str(), (folder.path() + "/100/fd/" + std::to_string(fd++)).c_str());
        };
        for (int i = 0; i < 9; ++i)
            link("/home/user/file" + std::to_string(i));
        link("/dev/null");
        for (int i = 0; i < 3; ++i)
            link("socket:[" + std::to_string(1000 + i) + "]");
        link("pipe:[2000]");
        link("pipe:[2001]");
        link("anon_inode:[eventfd]");
        folder.write("200/cmdline", ""); // a kernel thread
        sources.procRoot = folder.path();
        sources.appUID = 501;
    }

    ProcessSample sample(std::int32_t pid, std::uint32_t uid = 501) const
    {
        ProcessSample s;
        s.pid = pid;
        s.uid = uid;
        return s;
    }

    TemporaryFolder folder;
    ProcessDetails::Sources sources;
};

TEST_F(FixtureProc, ReadsArgumentsAndCountsFilesAndSockets)
{
    auto details = ProcessDetails::read(sample(100), sources);
    EXPECT_EQ(details.commandLine, "/usr/bin/tool --password=hunter2 file name.txt");
    EXPECT_EQ(details.shownCommandLine, "/usr/bin/tool --password=*** file name.txt");
    EXPECT_EQ(details.openFiles, 10);
    EXPECT_EQ(details.networkConnections, 3);
    EXPECT_TRUE(details.isCurrentUser);
}

TEST_F(FixtureProc, UnreadableProcessesGiveNone)
{
    auto thread = ProcessDetails::read(sample(200), sources);
    EXPECT_EQ(thread.commandLine, std::nullopt); // no arguments
    EXPECT_EQ(thread.shownCommandLine, std::nullopt);
    EXPECT_EQ(thread.openFiles, std::nullopt); // no descriptor list
    EXPECT_EQ(thread.networkConnections, std::nullopt);

    // A root process while the app runs as a normal user: its arguments and descriptors stay private.
    auto rootOwned = ProcessDetails::read(sample(100, 0), sources);
    EXPECT_EQ(rootOwned.commandLine, std::nullopt);
    EXPECT_EQ(rootOwned.openFiles, std::nullopt);
    sources.appUID = 0; // the app itself running as root reads every process
    EXPECT_TRUE(ProcessDetails::read(sample(100, 501), sources).commandLine);
    sources.appUID = 501;

    auto gone = ProcessDetails::read(sample(300, 0), sources);
    EXPECT_EQ(gone.commandLine, std::nullopt);
    EXPECT_EQ(gone.openFiles, std::nullopt);
    EXPECT_FALSE(gone.isCurrentUser);
    EXPECT_EQ(gone.userName, "root");
}

TEST_F(FixtureProc, StartUserTrustAndSignature)
{
    int trustCalls = 0;
    sources.trust = [&](const std::string& path) {
        ++trustCalls;
        TrustInfo info;
        info.kind = TrustInfo::Kind::developerID;
        info.identifier = path;
        return info;
    };
    sources.signatureValidity = [](std::int32_t pid, const std::string&) { return std::optional<bool>(pid == 100); };

    auto withoutPath = ProcessDetails::read(sample(100, 4'242'421), sources);
    EXPECT_EQ(withoutPath.trust, TrustInfo::unknown);
    EXPECT_EQ(trustCalls, 0);
    EXPECT_EQ(withoutPath.started, std::nullopt); // start time 0
    EXPECT_EQ(withoutPath.userName, "4242421");   // no such account
    EXPECT_EQ(withoutPath.signatureValid, std::nullopt); // no file to compare with its package

    ProcessSample withPath = sample(100);
    withPath.path = "/usr/bin/tool";
    withPath.startTime = 1'700'000'000'250'000;
    auto details = ProcessDetails::read(withPath, sources);
    EXPECT_EQ(details.trust.identifier, "/usr/bin/tool");
    ASSERT_TRUE(details.started);
    EXPECT_DOUBLE_EQ(*details.started, 1'700'000'000.25);
}

TEST_F(FixtureProc, ASandboxedAppIsNamedByItsSandboxNotTheHostsPackages)
{
    // Inside a Flatpak the program's path is the sandbox's own ("/usr/bin/bash" of its runtime): the host's
    // package of that path says nothing about it.
    sources.trust = [](const std::string&) {
        TrustInfo host;
        host.kind = TrustInfo::Kind::developerID;
        host.identifier = "bash";
        host.signer = "Debian";
        return host;
    };
    sources.signatureValidity = [](std::int32_t, const std::string&) { return std::optional<bool>(true); };
    struct Case {
        const char* flatpakInfo;
        const char* path;
        ProcessDetails::Sandbox sandbox;
        std::optional<std::string> app;
    };
    using Sandbox = ProcessDetails::Sandbox;
    const Case cases[] = {
        {"[Application]\nname=org.mozilla.firefox\nruntime=runtime/org.freedesktop.Platform\n", "/usr/bin/bash",
         Sandbox::flatpak, "org.mozilla.firefox"},
        {"[Instance]\nname=not-this\n[Application]\nname=org.gnome.Maps\n", "/app/bin/maps", Sandbox::flatpak,
         "org.gnome.Maps"},
        {"[Application]\nname=../../etc\x1b[31m\n", "/app/bin/x", Sandbox::flatpak, std::nullopt},
        {nullptr, "/snap/firefox/4173/usr/lib/firefox/firefox", Sandbox::snap, "firefox"},
        {nullptr, "/snap/bin/firefox", Sandbox::none, std::nullopt},
        {nullptr, "/usr/bin/bash", Sandbox::none, std::nullopt},
    };
    for (const Case& c : cases) {
        TemporaryFolder proc;
        if (c.flatpakInfo)
            proc.write("100/root/.flatpak-info", c.flatpakInfo);
        sources.procRoot = proc.path();
        ProcessSample subject = sample(100);
        subject.path = c.path;
        const ProcessDetails details = ProcessDetails::read(subject, sources);
        EXPECT_EQ(details.sandbox, c.sandbox) << c.path;
        EXPECT_EQ(details.sandboxApp, c.app) << c.path;
        if (c.sandbox == Sandbox::none) {
            EXPECT_EQ(details.trust.identifier, "bash") << c.path;
            continue;
        }
        EXPECT_EQ(details.trust, c.app ? ProcessDetails::sandboxTrust(c.sandbox, *c.app) : TrustInfo::unknown);
        EXPECT_EQ(details.signatureValid, std::nullopt) << "the host's checksums are not the sandbox's";
    }
}

TEST(ProcessDetailsOnThisMachine, ReadsItsOwnProcess)
{
    ProcessSample self;
    self.pid = getpid();
    self.uid = getuid();
    auto details = ProcessDetails::read(self);
    ASSERT_TRUE(details.commandLine);
    EXPECT_NE(details.commandLine->find("ProcessDetailsTests"), std::string::npos);
    ASSERT_TRUE(details.openFiles);
    EXPECT_GE(*details.openFiles, 1); // at least the standard streams
    EXPECT_TRUE(details.isCurrentUser);
    EXPECT_EQ(details.signatureValid, std::nullopt); // no package owns a test program
    EXPECT_EQ(ProcessDetails::userNameOf(0), "root");
}

} // namespace
} // namespace quorvel
