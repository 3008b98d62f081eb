// The cost of masking one command line, as the process panel, reports and `quorvel top` pay it for every
// process they show: a mix of the command lines a desktop runs (browsers' helpers, a JVM with a long class
// path, shells running scripts, wrapped database tools), and one argument a megabyte long.

#include "QuorvelCore/ProcessDetails/CommandLineMask.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

std::vector<std::vector<std::string>> desktopCommandLines()
{
    std::string classPath;
    for (int i = 0; i < 120; ++i)
        classPath += "/opt/app/lib/library-" + std::to_string(i) + "-1.2.3.jar:";
    return {
        {"/usr/lib/firefox/firefox", "-contentproc", "-childID", "12", "-isForBrowser", "-prefsLen", "31543",
         "-prefMapSize", "244826", "-jsInitLen", "235292", "-parentBuildID", "20241118130146", "-greomni",
         "/usr/lib/firefox/omni.ja", "-appDir", "/usr/lib/firefox/browser", "{5b9c7d2e-1f3a-4c6b-9e8d-7a6f5e4d3c2b}",
         "4242", "true", "tab"},
        {"/usr/bin/gnome-shell"},
        {"/usr/lib/systemd/systemd", "--user"},
        {"/usr/bin/java", "-Xmx2g", "-Djava.awt.headless=true", "-cp", classPath, "org.example.Main",
         "--server.port=8080"},
        {"/bin/sh", "-c", "cd /srv/app && exec node server.js --port 3000 >> /var/log/app.log 2>&1"},
        {"sudo", "-u", "postgres", "psql", "-d", "app", "-c", "select count(*) from jobs"},
        {"docker", "exec", "-it", "db", "mysql", "-uroot", "-pS3cret", "app"},
        {"python3", "/usr/bin/update-manager", "--no-update"},
        {"/usr/libexec/gvfsd-fuse", "/run/user/1000/gvfs", "-f"},
        {"ssh", "-p", "2222", "deploy@203.0.113.10", "tail", "-f", "/var/log/syslog"},
        {"curl", "-H", "Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl",
         "https://api.example.com/v1/items?page=2&limit=50"},
        {"git", "clone", "https://ann:pw@git.example.com/team/app.git"},
    };
}

void typicalCommandLines(benchmark::State& state)
{
    const auto lines = desktopCommandLines();
    std::size_t masked = 0;
    for (auto _ : state) {
        for (const auto& line : lines)
            benchmark::DoNotOptimize(CommandLineMask::maskedLine(line));
        masked += lines.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(masked));
}

void megabyteArgument(benchmark::State& state)
{
    const std::vector<std::string> line = {"tool", "--data", std::string(1 << 20, 'a')};
    for (auto _ : state)
        benchmark::DoNotOptimize(CommandLineMask::maskedLine(line));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
}

} // namespace

BENCHMARK(typicalCommandLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(megabyteArgument)->Unit(benchmark::kMillisecond);

} // namespace quorvel

BENCHMARK_MAIN();
