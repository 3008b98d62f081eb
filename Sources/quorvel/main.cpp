// quorvel: answers about this machine on the command line, and the MCP server for AI apps ("quorvel mcp").
// It never links Qt. In MCP mode standard output carries the protocol and nothing at all goes to standard
// error, which some AI apps show to the user as a failure.

#include "CommandLine.hpp"
#include "CompanionHost.hpp"

#include "QuorvelCore/Format/DateText.hpp"
#include "QuorvelCore/Localization/LinuxEnglish.hpp"
#include "QuorvelShared/Identifiers.hpp"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

using namespace quorvel;

namespace {

void silenceStandardError()
{
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
}

int runServer()
{
    silenceStandardError();
    // A client that goes away mid-reply ends the loop through the failed write, not through a signal.
    std::signal(SIGPIPE, SIG_IGN);
    CompanionHost host;
    MCPServer server(host.environment());
    server.runOnStdio();
    return 0;
}

MacAnswers::Answer answer(const CommandLine& line, CompanionHost& host)
{
    switch (line.command) {
    case CommandLine::Command::status:
        return host.lookOnce(false).status();
    case CommandLine::Command::why:
        return host.lookOnce(false).why();
    case CommandLine::Command::top:
        return host.lookOnce(false).top(line.limit, line.sort);
    case CommandLine::Command::ports:
        return host.lookOnce(true).ports(Identifiers::homeFolder().value_or("/").string());
    case CommandLine::Command::process:
        return host.lookOnce(false).process(line.name);
    case CommandLine::Command::history:
    case CommandLine::Command::mcp:
        break;
    }
    std::shared_ptr<const HistoryStore> store = host.history();
    return MacAnswers::history(store.get(), line.hours, static_cast<double>(std::time(nullptr)),
                               DateText::localTimeZone);
}

} // namespace

int main(int argc, char** argv)
{
    // One allocator arena for all threads: an arena of the sampler's thread's own would keep the pages its
    // passes freed, for a tool that mostly waits between questions.
    mallopt(M_ARENA_MAX, 1);
    LinuxEnglish::use();
    std::optional<CommandLine> line = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!line) {
        std::fputs(CommandLine::usage().c_str(), stderr);
        return 2;
    }
    if (line->command == CommandLine::Command::mcp)
        return runServer();

    CompanionHost host;
    MacAnswers::Answer result = answer(*line, host);
    std::string text = line->json ? json::dump(result.json, 2).value_or("{}") : result.text;
    std::fputs((text + "\n").c_str(), stdout);
    return 0;
}
