/*
 * Checks how CommandLineTool installs and removes the link that puts the tool on the command line.
 * The steps that need administrator rights go through a runner passed in by the fixture, which
 * records the program and arguments and returns a chosen status. Nothing is really changed by link
 * or unlink here, so the tests create folders and links themselves to set up each situation.
 */
#include "QuorvelCore/Integrations/CommandLineTool.hpp"
#include "Support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvel {
namespace {

using testing::TemporaryFolder;

struct AdminCall {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const AdminCall&) const = default;
};

struct LinkFixture : ::testing::Test {
    TemporaryFolder folder;
    // `folder` is declared first because this line already writes into it. The tool has to be a
    // real executable file, since link() refuses a path that is missing.
    std::string tool = folder.write("Quorvel's.app/Contents/Helpers/quorvel", "#!/bin/sh\n", true);
    std::string link = folder.path("bin/quorvel");
    std::string homebrew = folder.path("homebrew/quorvel");
    std::vector<AdminCall> runs;
    int status = 0;

    CommandLineTool cli(std::string toolPath = {})
    {
        return CommandLineTool(toolPath.empty() ? tool : toolPath,
                               [this](const std::string& program, const std::vector<std::string>& arguments) {
                                   // `status` is read when the runner is called, so a test can
                                   // change it at any time before link() or unlink().
                                   runs.push_back({program, arguments});
                                   return status;
                               },
                               {link, homebrew});
    }
};

TEST_F(LinkFixture, IsInstalledOnlyForALinkStoredExactlyAsTheTool)
{
    std::filesystem::create_directories(folder.path("bin"));
    std::filesystem::create_directories(folder.path("homebrew"));
    EXPECT_FALSE(cli().isInstalled());
    // What counts is the text stored in the link, so a relative one is turned down.
    std::filesystem::create_symlink("Quorvel's.app/Contents/Helpers/quorvel", link);
    EXPECT_FALSE(cli().isInstalled()); // relative
    std::filesystem::remove(link);
    folder.write("bin/quorvel", "a regular file");
    EXPECT_FALSE(cli().isInstalled());
    // The regular file is still at the first place. A proper link at either place is enough.
    std::filesystem::create_symlink(tool, homebrew);
    EXPECT_TRUE(cli().isInstalled());
}

TEST_F(LinkFixture, LinkAndUnlinkRunFixedArgumentVectors)
{
    // The link's folder is missing: it is made first, then linked.
    EXPECT_EQ(cli().link(), std::nullopt);
    // The -n keeps ln from following an existing link to a folder and creating the new link inside
    // it, and -- ends the options.
    EXPECT_EQ(runs, (std::vector<AdminCall>{{"/bin/mkdir", {"-p", "--", folder.path("bin")}},
                                            {"/bin/ln", {"-sfn", "--", tool, link}}}));
    // A dismissed prompt for the folder stops there.
    runs.clear();
    // The recorded mkdir made no folder, so link() asks for it again, and the refusal must keep ln
    // from running.
    status = 126;
    EXPECT_EQ(cli().link(), "cancelled");
    EXPECT_EQ(runs.size(), 1u);
    status = 0;

    runs.clear();
    std::filesystem::create_directories(folder.path("bin"));
    EXPECT_EQ(cli().link(), std::nullopt);
    EXPECT_EQ(runs, (std::vector<AdminCall>{{"/bin/ln", {"-sfn", "--", tool, link}}}));

    // Nothing at the link place: nothing to do, nothing run.
    runs.clear();
    EXPECT_EQ(cli().unlink(), std::nullopt);
    EXPECT_TRUE(runs.empty());

    std::filesystem::create_directories(folder.path("bin"));
    // A link to some other program is not ours to remove: unlink() returns a message and runs
    // nothing.
    std::filesystem::create_symlink("/usr/bin/other", link);
    EXPECT_TRUE(cli().unlink().has_value());
    EXPECT_TRUE(runs.empty());

    std::filesystem::remove(link);
    std::filesystem::create_symlink(tool, link);
    EXPECT_EQ(cli().unlink(), std::nullopt);
    EXPECT_EQ(runs, (std::vector<AdminCall>{{"/bin/rm", {"-f", "--", link}}}));
}

TEST_F(LinkFixture, RefusesToolsThatAreNotOursAndMapsPkexecStatuses)
{
    // In turn: not absolute, not there, carrying a newline with more text behind it, and a folder
    // instead of a file.
    for (std::string bad : {std::string("relative/quorvel"), folder.path("missing"), tool + "\n/etc/passwd",
                            folder.path("Quorvel's.app")}) {
        EXPECT_TRUE(cli(bad).link().has_value()) << bad;
    }
    EXPECT_TRUE(runs.empty());

    struct Case {
        int status;
        std::optional<std::string> answer;
    };
    // pkexec itself returns 126 when the prompt is dismissed and 127 when authorisation is
    // refused. Other non-zero statuses share one general message.
    for (Case c : {Case{0, std::nullopt}, Case{126, "cancelled"},
                   Case{127, "You aren't allowed to change /usr/local/bin."}, Case{1, "It didn't work."},
                   Case{-1, "It didn't work."}}) {
        status = c.status;
        EXPECT_EQ(cli().link(), c.answer) << c.status;
    }
}

} // namespace
} // namespace quorvel
