// The storage screen's two costly reads: which processes hold a volume (a walk over every process's open
// files, folders and mappings) with about 1,000 processes running, and the measurement of the system's and the
// apps' folders, in files per second over a generated tree.
#include "QuorvelCore/Storage/StorageReader.hpp"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

int processCount()
{
    int count = 0;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc))
            count += entry->d_name[0] >= '1' && entry->d_name[0] <= '9';
        closedir(proc);
    }
    return count;
}

// Sleeping children that bring the machine to about `target` processes; killed and reaped when done.
class Sleepers {
public:
    explicit Sleepers(int target)
    {
        char program[] = "/bin/sleep";
        char seconds[] = "600";
        char* argv[] = {program, seconds, nullptr};
        for (int i = processCount(); i < target; ++i) {
            pid_t pid = 0;
            if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
                break;
            pids_.push_back(pid);
        }
    }
    ~Sleepers()
    {
        for (pid_t pid : pids_)
            kill(pid, SIGKILL);
        for (pid_t pid : pids_)
            waitpid(pid, nullptr, 0);
    }

private:
    std::vector<pid_t> pids_;
};

void BM_HoldersScan(benchmark::State& state, const char* mountPoint)
{
    Sleepers sleepers(1000);
    quorvel::StorageReader reader(quorvel::StorageReader::machine());
    std::size_t found = 0;
    for (auto _ : state)
        found = reader.holders(mountPoint).size();
    state.counters["processes"] = processCount();
    state.counters["holders"] = static_cast<double>(found);
}
// "/" is held by nearly everyone (found at each process's first look); a volume nobody holds makes the scan
// read every descriptor and mapping of every process, the slowest case.
BENCHMARK_CAPTURE(BM_HoldersScan, root, "/")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_HoldersScan, heldByNobody, "/dev/shm")->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MeasureTree(benchmark::State& state)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("quorvel-measure-" + std::to_string(getpid()));
    const int folders = static_cast<int>(state.range(0));
    for (int f = 0; f < folders; ++f) {
        const std::filesystem::path folder = root / ("pkg" + std::to_string(f)) / "lib";
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 100; ++i)
            std::ofstream(folder / ("file" + std::to_string(i))) << std::string(static_cast<std::size_t>(i * 40), 'x');
    }
    std::uint64_t bytes = 0;
    for (auto _ : state)
        bytes = quorvel::StorageReader::measureApps({root.string()});
    const double files = static_cast<double>(folders) * 100;
    state.counters["files/s"] = benchmark::Counter(files * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["bytes"] = static_cast<double>(bytes);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_MeasureTree)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
