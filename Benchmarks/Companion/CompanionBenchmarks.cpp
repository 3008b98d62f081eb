// The companion tool as an AI app meets it: from process start to the reply to "initialize" (target well
// under 50 ms), from process start to the first get_status reply (target at most 1.5 s: it waits for two
// passes a second apart), tool calls once the first look is taken (target at most 20 ms each on this
// machine's live data), and the resident memory of `quorvel mcp` after ten and after a hundred calls of the
// tools an AI app calls (target at most 8 MB). Each reports its p50 and p99 in milliseconds, the server's
// own CPU per call, and those that grow with the machine its process count.
//
// --processes=N first starts idle children until the machine lists about N processes (4,000 is the size the
// targets are set for) and ends them afterwards. Its files go to TMPDIR, so a normal user can run it too.
#include "ProcessLoad.hpp"

#include "QuorvelShared/Json.hpp"
#include "Support/TemporaryFolder.hpp"
#include "Support/TestPaths.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A running `quorvel mcp` with its switch on, talked to one line at a time.
class Server {
public:
    Server()
    {
        folder_.write("config/Quorvel/settings.json", R"({"integrations.mcp": true})");
        std::vector<std::string> variables{"XDG_CONFIG_HOME=" + folder_.path("config"),
                                           "XDG_DATA_HOME=" + folder_.path("data")};
        for (char** variable = environ; *variable; ++variable)
            if (!std::string_view(*variable).starts_with("XDG_CONFIG_HOME=") &&
                !std::string_view(*variable).starts_with("XDG_DATA_HOME="))
                variables.emplace_back(*variable);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string tool = std::string(QUORVEL_BINARY_DIR) + "/Quorvel.app/Contents/Helpers/quorvel";
        std::string mode = "mcp";
        char* argv[] = {tool.data(), mode.data(), nullptr};
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC))
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn(&pid_, tool.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~Server()
    {
        close(input_);
        close(output_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }

    // Sends one request and waits for its reply line.
    std::string ask(const std::string& line)
    {
        std::string message = line + "\n";
        if (write(input_, message.data(), message.size()) != static_cast<ssize_t>(message.size()))
            return {};
        for (;;) {
            size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string reply = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return reply;
            }
            char chunk[65536];
            ssize_t got = read(output_, chunk, sizeof chunk);
            if (got <= 0)
                return {};
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

    // Milliseconds the server's main thread, which answers every call, has spent on a CPU.
    double mainThreadMilliseconds() const
    {
        std::ifstream schedstat("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/schedstat");
        double nanoseconds = 0;
        schedstat >> nanoseconds;
        return nanoseconds / 1e6;
    }

    // A "Name: <kB> kB" line of one of the server's /proc files, in megabytes.
    double megabytes(const std::string& file, std::string_view name) const
    {
        std::ifstream lines("/proc/" + std::to_string(pid_) + "/" + file);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':')
                return std::stod(line.substr(name.size() + 1)) / 1024.0;
        return 0;
    }

private:
    quorvel::testing::TemporaryFolder folder_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
};

std::string call(int id, const std::string& tool, const std::string& arguments = "{}")
{
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" +
           tool + R"(","arguments":)" + arguments + "}}";
}

void reportPercentiles(benchmark::State& state, std::vector<double> milliseconds)
{
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    auto at = [&](double fraction) {
        return milliseconds[std::min(milliseconds.size() - 1,
                                     static_cast<size_t>(fraction * milliseconds.size()))];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
}

// Processes on the machine now: the sampler's tables and the pass it keeps grow with them.
int processCount()
{
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error))
        if (std::isdigit(static_cast<unsigned char>(entry.path().filename().string()[0])))
            ++count;
    return count;
}

void StartToInitializeReply(benchmark::State& state)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<double> times;
    for (auto _ : state) {
        auto start = Clock::now();
        Server server;
        std::string reply = server.ask(
            R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})");
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (reply.find("\"serverInfo\"") == std::string::npos)
            state.SkipWithError("no initialize reply");
    }
    reportPercentiles(state, times);
    state.counters["target_ms"] = 50;
}
BENCHMARK(StartToInitializeReply)->Iterations(40)->Unit(benchmark::kMillisecond);

// An AI app's first question: initialize, then get_status, timed from the spawn. The first answer needs CPU
// rates, so it waits for the sampler's second pass, due a second after the first one began.
void StartToFirstStatusReply(benchmark::State& state)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<double> times;
    int processes = processCount();
    for (auto _ : state) {
        auto start = Clock::now();
        Server server;
        server.ask(
            R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})");
        std::string reply = server.ask(call(2, "get_status"));
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (reply.find("\"isError\":false") == std::string::npos)
            state.SkipWithError(("get_status failed: " + reply).c_str());
    }
    reportPercentiles(state, times);
    state.counters["processes"] = (processes + processCount()) / 2;
    state.counters["target_ms"] = 1500;
}
BENCHMARK(StartToFirstStatusReply)->Iterations(10)->Unit(benchmark::kMillisecond);

void ToolCallAfterFirstLook(benchmark::State& state, std::string tool, std::string arguments)
{
    std::signal(SIGPIPE, SIG_IGN);
    Server server;
    server.ask(call(0, "get_status")); // the first look: the sampler's first two passes
    std::vector<double> times;
    int id = 1;
    double cpuBefore = server.mainThreadMilliseconds();
    for (auto _ : state) {
        auto start = Clock::now();
        std::string reply = server.ask(call(id++, tool, arguments));
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (reply.find("\"isError\":false") == std::string::npos)
            state.SkipWithError(("tool failed: " + reply).c_str());
    }
    reportPercentiles(state, times);
    // Less bent by others' load than the wall-clock percentiles.
    state.counters["cpu_ms_per_call"] = (server.mainThreadMilliseconds() - cpuBefore) / std::max<double>(1, id - 1);
    state.counters["processes"] = processCount();
    state.counters["target_ms"] = 20;
}
BENCHMARK_CAPTURE(ToolCallAfterFirstLook, get_status, "get_status", "{}")
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToolCallAfterFirstLook, list_apps, "list_apps", R"({"limit":20})")
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToolCallAfterFirstLook, explain_process, "explain_process", R"({"name":"systemd"})")
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToolCallAfterFirstLook, list_open_ports, "list_open_ports", "{}")
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

// The tools an AI app calls, in the order one conversation might: a look, the reasons, the apps, one of them
// explained, the ports, the history.
const std::pair<const char*, const char*> conversation[] = {
    {"get_status", "{}"},
    {"why_is_my_mac_slow", "{}"},
    {"list_apps", R"({"limit":20})"},
    {"explain_process", R"({"name":"systemd"})"},
    {"list_open_ports", "{}"},
    {"get_history", R"({"hours":24})"},
    {"list_apps", R"({"sort":"memory"})"},
    {"explain_process", R"({"name":"bash"})"},
    {"get_status", "{}"},
    {"list_open_ports", "{}"},
};

// The resident size after state.range(0) calls of that mix, 50 ms apart so the sampler's passes (every 5 s)
// run among them: at the last reply, and once the server has paused for half a second as it does between
// conversations. Besides it, at rest, the part that is the server's own (anonymous memory), its proportional
// share (shared library pages divided among the processes that map them) and its highest resident size.
void ResidentMemoryAfterCalls(benchmark::State& state)
{
    std::signal(SIGPIPE, SIG_IGN);
    double atLastReply = 0, resident = 0, anonymous = 0, proportional = 0, highest = 0;
    for (auto _ : state) {
        Server server;
        for (int i = 0; i < state.range(0); ++i) {
            const auto& [tool, arguments] = conversation[static_cast<size_t>(i) % std::size(conversation)];
            std::string reply = server.ask(call(i, tool, arguments));
            if (reply.find("\"isError\":false") == std::string::npos)
                state.SkipWithError((std::string(tool) + " failed: " + reply).c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        atLastReply = server.megabytes("status", "VmRSS");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        resident = server.megabytes("status", "VmRSS");
        anonymous = server.megabytes("status", "RssAnon");
        proportional = server.megabytes("smaps_rollup", "Pss");
        highest = server.megabytes("status", "VmHWM");
    }
    state.counters["rss_MB"] = resident;
    state.counters["rss_at_last_reply_MB"] = atLastReply;
    state.counters["anon_MB"] = anonymous;
    state.counters["pss_MB"] = proportional;
    state.counters["peak_rss_MB"] = highest;
    state.counters["processes"] = processCount();
    state.counters["target_MB"] = 8;
}
BENCHMARK(ResidentMemoryAfterCalls)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

// The N of --processes=N, or 0.
size_t processTarget(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--processes=", 12) == 0)
            return static_cast<size_t>(std::max(0, std::atoi(argv[i] + 12)));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    quorvel::bench::ProcessLoad load(processTarget(argc, argv));
    std::printf("this machine: %d processes (%zu idle children started), running as uid %u\n", processCount(),
                load.started(), getuid());
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i)
        if (std::strncmp(argv[i], "--processes=", 12) != 0)
            arguments.push_back(argv[i]);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
