#include "QuorvelApp/Shell/QuorvelMain.hpp"

#include "QuorvelShared/Identifiers.hpp"

#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace quorvel::QuorvelMain {

bool wantsCompanionTool(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr && std::strcmp(argv[i], "--mcp") == 0)
            return true;
    return false;
}

std::filesystem::path companionToolPath(const std::filesystem::path& executable)
{
    return executable.parent_path().parent_path() / "Helpers" / "quorvel";
}

std::string startFailureLine(const std::filesystem::path& tool)
{
    return "Quorvel: couldn't start " + tool.string() + "\n";
}

void forwardToCLI()
{
    // Without /proc/self/exe the tool is looked for beside a program path that cannot exist, so the exec
    // fails and the person still reads which path was tried.
    const std::filesystem::path tool =
        companionToolPath(Identifiers::ownExecutable().value_or("/proc/self/exe/MacOS/Quorvel"));
    const std::string path = tool.string();
    char mcp[] = "mcp";
    char* const arguments[] = {const_cast<char*>(path.c_str()), mcp, nullptr};
    ::execv(path.c_str(), arguments);

    const std::string line = startFailureLine(tool);
    for (std::size_t written = 0; written < line.size();) {
        const ssize_t result = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (result <= 0)
            break;
        written += static_cast<std::size_t>(result);
    }
    std::_Exit(1);
}

} // namespace quorvel::QuorvelMain
