/*
 * Starts the companion tool with its own environment and pipes for its three standard streams,
 * then gathers output, errors and exit code. ToolHome lays out settings and data folders and gives
 * the variables that point the tool at them, which a test passes to runTool. FakeDesktopApp needs
 * such a home, because it puts its program and desktop entry there, and the home must outlive the
 * runs that use it. Child processes are reaped before runTool returns and when a FakeDesktopApp is
 * destroyed.
 */
#include "Support/TestPaths.hpp"
#include "ToolRun.hpp"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvel::testing {

std::string toolPath()
{
    return std::string(QUORVEL_BINARY_DIR) + "/Quorvel.app/Contents/Helpers/quorvel";
}

ToolResult runTool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   const std::string& input)
{
    // The caller's variables come first, followed by the inherited ones whose names the caller
    // didn't set. With "XDG_DATA_HOME=/x" given, an inherited XDG_DATA_HOME is left out, so no
    // name appears twice because of the merge.
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable; ++variable) {
        std::string name(*variable, std::strcspn(*variable, "="));
        bool replaced = false;
        for (const std::string& own : environment)
            replaced = replaced || own.starts_with(name + "=");
        if (!replaced)
            variables.emplace_back(*variable);
    }
    // These arrays point into the strings of variables and args, so neither vector may change
    // before the spawn. Both arrays end with a null pointer, as posix_spawn requires.
    std::vector<char*> envp, argv;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    for (std::string& argument : args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Close-on-exec keeps the original descriptors out of the child, which gets just the
    // duplicates 0, 1 and 2. If it inherited the write end of its own input, it would not see that
    // input end.
    int in[2], out[2], err[2];
    ToolResult result;
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends. While it held a write end, reading the output would
    // not reach end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return result;
    }
    // A tool that exits without reading its input would otherwise end the test process with
    // SIGPIPE. Now the write just fails.
    std::signal(SIGPIPE, SIG_IGN);
    (void)!write(in[1], input.data(), input.size());
    // Closing the pipe tells the tool that its input has ended.
    close(in[1]);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.output, &result.errors};
    int open = 2;
    // Both pipes are read in turn, so the tool can't get stuck on a full error pipe while the test
    // waits for output. The one-second poll timeout lets the deadline be checked even when the
    // tool is silent.
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        if (poll(fds, 2, 1000) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe may report a hangup with no data, and the read then returns 0 and ends
            // that stream. Its descriptor becomes -1, which poll ignores.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[65536];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // A stream still open here means the deadline passed. The kill keeps waitpid from waiting on,
    // and the exit code becomes -1, as for death by another signal.
    if (open > 0)
        kill(pid, SIGKILL);
    for (pollfd& fd : fds)
        if (fd.fd >= 0)
            close(fd.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ToolHome::ToolHome(bool mcpOn)
{
    folder.write("config/Quorvel/settings.json", mcpOn ? R"({"integrations.mcp": true})" : "{}");
    std::filesystem::create_directories(folder.path("data/Quorvel"));
}

std::vector<std::string> ToolHome::environment() const
{
    return {"XDG_CONFIG_HOME=" + folder.path("config"), "XDG_DATA_HOME=" + folder.path("data")};
}

FakeDesktopApp::FakeDesktopApp(const ToolHome& home, const std::string& name)
{
    std::string program = home.folder.path("apps/FakeApp/fakeapp");
    std::filesystem::create_directories(home.folder.path("apps/FakeApp"));
    std::filesystem::copy_file("/bin/sleep", program);
    home.folder.write("data/applications/fakeapp.desktop",
                      "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + program + " 600\n");
    std::string seconds = "600";
    char* argv[] = {program.data(), seconds.data(), nullptr};
    // posix_spawn returns an error number and may leave pid unset, so a failure is stored as -1.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        pid = -1;
}

FakeDesktopApp::~FakeDesktopApp()
{
    // The check matters, since kill with -1 would signal every process the user may signal.
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// A final newline adds no empty line: "a\n" gives one line, "a\n\nb" gives three with an empty one
// in the middle, and empty text gives none.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

} // namespace quorvel::testing
