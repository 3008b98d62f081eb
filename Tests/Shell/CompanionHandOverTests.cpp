// "--mcp" hands the process to the bundle's companion tool with exactly [path, "mcp"]; without the tool the
// app prints one line and ends with status 1 before any window could open.

#include "QuorvelApp/Shell/QuorvelMain.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace quorvel {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status = -1;
    std::string error;
};

// Starts `program` with `arguments`, standard error into a file, and waits for it.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& errorFile)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // No display: a wrongly started app would stay offscreen rather than open a window anywhere.
    std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen", "HOME=" + fs::path(errorFile).parent_path().string()};
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    ProgramRun run;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        return run;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.error = testing::readText(errorFile);
    return run;
}

// A copy of the built app inside a bundle tree of its own, so /proc/self/exe points into it.
std::string copyApp(const testing::TemporaryFolder& folder)
{
    const fs::path app = fs::path(folder.path()) / "Quorvel.app/Contents/MacOS/Quorvel";
    fs::create_directories(app.parent_path());
    const fs::path built = fs::path(QUORVEL_BINARY_DIR) / "Quorvel.app/Contents/MacOS/Quorvel";
    // A hard link is enough (the kernel names the running program by the path it was started from) and
    // spares copying a large binary; across file systems it is copied.
    std::error_code linkError;
    fs::create_hard_link(built, app, linkError);
    if (linkError)
        fs::copy_file(built, app);
    return app.string();
}

TEST(CompanionHandOver, ExecsTheBundledToolWithPathAndMcpOnly)
{
    testing::TemporaryFolder folder;
    const std::string app = copyApp(folder);
    const std::string tool = folder.path() + "/Quorvel.app/Contents/Helpers/quorvel";
    const std::string record = folder.path("arguments.txt");
    folder.write("Quorvel.app/Contents/Helpers/quorvel",
                 "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + "'\nexit 7\n", true);

    const ProgramRun run = runProgram(app, {"--foo", "--mcp", "-qv.screen", "heat"}, folder.path("error.txt"));

    EXPECT_EQ(run.status, 7) << "the tool's own status comes back: the process became the tool";
    EXPECT_EQ(testing::readText(record), tool + "\nmcp\n");
    EXPECT_EQ(run.error, "");
}

TEST(CompanionHandOver, MissingToolPrintsTheLineAndEndsWithStatusOne)
{
    testing::TemporaryFolder folder;
    const std::string app = copyApp(folder);
    const std::string tool = folder.path() + "/Quorvel.app/Contents/Helpers/quorvel";

    const ProgramRun run = runProgram(app, {"--mcp"}, folder.path("error.txt"));

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, "Quorvel: couldn't start " + tool + "\n");
    EXPECT_FALSE(fs::exists(folder.path(".config/Quorvel"))) << "the app itself never started";
}

TEST(CompanionHandOver, OnlyTheExactArgumentCounts)
{
    const char* withFlag[] = {"Quorvel", "-qv.screen", "heat", "--mcp"};
    const char* lookalikes[] = {"Quorvel", "--MCP", "-mcp", "--mcp=1", "mcp"};
    const char* programOnly[] = {"--mcp"};
    EXPECT_TRUE(QuorvelMain::wantsCompanionTool(4, withFlag));
    EXPECT_FALSE(QuorvelMain::wantsCompanionTool(5, lookalikes));
    EXPECT_FALSE(QuorvelMain::wantsCompanionTool(1, programOnly)) << "argv[0] is the program, not an argument";
    EXPECT_EQ(QuorvelMain::companionToolPath("/opt/Q.app/Contents/MacOS/Quorvel"),
              fs::path("/opt/Q.app/Contents/Helpers/quorvel"));
}

} // namespace
} // namespace quorvel
