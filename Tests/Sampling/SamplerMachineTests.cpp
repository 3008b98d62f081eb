// The sampler on real layers: this machine's process table with a child that burns one core, the real queue
// with its two passes at start, the real allocator, and a process table on a fixture tree whose boot time
// moves.
#include "QuorvelCore/Sampling/LiveSamplerReaders.hpp"
#include "SamplingTestSupport.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace quorvel::testing {
namespace {

// "/usr/bin/yes" writing to /dev/null keeps one core busy until it is killed.
class BusyChild {
public:
    BusyChild()
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        char program[] = "/usr/bin/yes";
        char* arguments[] = {program, nullptr};
        if (posix_spawn(&pid_, program, &actions, nullptr, arguments, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BusyChild()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

struct LiveRig {
    LiveRig()
        : settings(std::filesystem::temp_directory_path() / "quorvel-sampling-live-absent.json"),
          flags(settings, [](const std::string&) {})
    {
    }
    SettingsStore settings;
    FeatureFlags flags;
};

// CPU seconds of a process from /proc/<pid>/stat, measured apart from the sampler.
double cpuSecondsOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index)
        if (index >= 14)
            ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The child's CPU seconds and the monotonic time, read just before or just after a pass.
struct KernelCount {
    double cpu = 0;
    double at = 0;
    static KernelCount of(pid_t pid)
    {
        KernelCount count;
        count.cpu = cpuSecondsOf(pid);
        count.at = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        return count;
    }
};

TEST(SamplerOnThisMachine, AOneCoreChildReadsAsTheKernelCountsItWhileEveryCoreIsBusy)
{
    BusyChild child;
    ASSERT_GT(child.pid(), 0);
    // Every other core busy too, so the pass itself runs late and slow.
    std::vector<std::unique_ptr<BusyChild>> load;
    for (long core = 1; core < sysconf(_SC_NPROCESSORS_ONLN); ++core)
        load.push_back(std::make_unique<BusyChild>());
    LiveRig rig;
    Sampler sampler(ProcessGuide::empty(), rig.flags, Sampler::Options{}, std::make_shared<NoBundles>());
    auto find = [&](const Sampler::Update& update) -> std::optional<ProcessSample> {
        for (const AppGroup& group : update.snapshot.apps)
            for (const ProcessSample& p : group.processes)
                if (p.pid == child.pid())
                    return p;
        return std::nullopt;
    };

    KernelCount before = KernelCount::of(child.pid());
    std::optional<ProcessSample> first = find(sampler.sampleNow());
    KernelCount after = KernelCount::of(child.pid());
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->cpuOfOneCore);
    for (int pass = 2; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        KernelCount nextBefore = KernelCount::of(child.pid());
        Sampler::Update update = sampler.sampleNow();
        KernelCount nextAfter = KernelCount::of(child.pid());
        std::optional<ProcessSample> busy = find(update);
        ASSERT_TRUE(busy && busy->cpuOfOneCore && busy->cpuShare);
        // The sampler read the child somewhere inside each pass: its rate lies between what the kernel
        // counted over the shortest and the longest interval those two readings can span, give or take a
        // clock tick at each end. However slow the passes, never above one core.
        double tick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
        double lowest = (nextBefore.cpu - after.cpu - 2 * tick) / (nextAfter.at - before.at) * 100;
        double highest = (nextAfter.cpu - before.cpu + 2 * tick) / (nextBefore.at - after.at) * 100;
        EXPECT_GE(*busy->cpuOfOneCore, lowest);
        EXPECT_LE(*busy->cpuOfOneCore, highest);
        EXPECT_LE(*busy->cpuOfOneCore, 100 + 2 * tick * 100);
        EXPECT_NEAR(*busy->cpuShare, *busy->cpuOfOneCore / update.snapshot.system.coreCount, 1e-9);
        EXPECT_GT(update.snapshot.processCount, 1);
        EXPECT_NE(update.snapshot.completeness, Completeness::listingFailed);
        before = nextBefore;
        after = nextAfter;
    }
    EXPECT_GT(sampler.workSeconds(), 0);
}

TEST(SamplerOnThisMachine, TheRealQueueDeliversAPassAtStartAndOneASecondLater)
{
    LiveRig rig;
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<double> uptimes;
    auto sampler = std::make_unique<Sampler>(ProcessGuide::empty(), rig.flags, Sampler::Options{},
                                             std::make_shared<NoBundles>());
    sampler->setOnUpdate([&](const Sampler::Update& update) {
        std::lock_guard guard(lock);
        uptimes.push_back(update.snapshot.uptime);
        arrived.notify_all();
    });
    sampler->start();
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(arrived.wait_for(guard, std::chrono::seconds(60), [&] { return uptimes.size() >= 2; }));
        // The second pass is scheduled one second after the first; a loaded machine may start it late (the
        // wait above bounds how late), never early.
        EXPECT_GE(uptimes[1] - uptimes[0], 0.5);
    }
    sampler.reset(); // no callback after the sampler is gone
    size_t delivered = uptimes.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(uptimes.size(), delivered);
}

// Whether the allocator gives a block of `bytes` a mapping of its own (its count of mapped bytes grows).
bool mappedOnItsOwn(std::size_t bytes)
{
    std::size_t before = mallinfo2().hblkhd;
    auto* block = static_cast<volatile char*>(std::malloc(bytes));
    block[0] = 1; // used, so the pair is not left out
    bool mapped = mallinfo2().hblkhd > before;
    std::free(const_cast<char*>(block));
    return mapped;
}

// glibc moves its mmap threshold up to each large block freed, so a pass's blocks (about a megabyte each at
// thousands of processes) would first be mapped and given back, then, once a larger one was freed, kept in the
// sampler's arena: the program grew in steps over its first minutes. With a sampler made, they come from the
// heap from the start, and freeing a block larger still moves nothing.
TEST(SamplerOnThisMachine, ThePassesLargeBlocksComeFromTheSameMemoryFromTheFirstPassOn)
{
#ifdef QUORVEL_SANITIZED
    GTEST_SKIP() << "the sanitizer's allocator has neither glibc's thresholds nor its statistics";
#endif
    LiveRig rig;
    Sampler::Environment environment;
    environment.readers = std::make_unique<FakeReaders>();
    environment.queue = std::make_unique<ManualQueue>();
    Sampler sampler(ProcessGuide::empty(), rig.flags, Sampler::Options{}, std::make_shared<NoBundles>(),
                    nullptr, std::move(environment));
    EXPECT_FALSE(mappedOnItsOwn(1 << 20));
    EXPECT_TRUE(mappedOnItsOwn(6 << 20));
    EXPECT_TRUE(mappedOnItsOwn(5 << 20)) << "freeing a larger block moved the threshold";
}

// The owner frees what its callback touches as soon as stop() returns (the command-line tools do), so a pass
// that is running when stop() is called must finish, callback included, before stop() returns.
TEST(SamplerOnRealQueue, StopWaitsForThePassInFlightAndNothingIsDeliveredAfterIt)
{
    LiveRig rig;
    auto readers = std::make_unique<FakeReaders>();
    std::mutex lock;
    std::condition_variable changed;
    bool inPass = false;
    readers->onList = [&] {
        {
            std::lock_guard guard(lock);
            inPass = true;
        }
        changed.notify_all();
        // Long enough that a stop() that does not wait returns while this pass still runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    Sampler::Environment environment;
    environment.readers = std::move(readers);
    Sampler sampler(ProcessGuide::empty(), rig.flags, Sampler::Options{}, std::make_shared<NoBundles>(),
                    nullptr, std::move(environment));
    std::atomic<bool> stopReturned = false;
    std::atomic<int> lateCallbacks = 0;
    std::atomic<int> callbacks = 0;
    sampler.setOnUpdate([&](const Sampler::Update&) {
        ++callbacks;
        if (stopReturned)
            ++lateCallbacks;
    });
    sampler.start();
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return inPass; }));
    }
    sampler.stop();
    stopReturned = true;
    EXPECT_EQ(callbacks, 1); // the pass in flight was delivered before stop() returned
    // The second pass of start() was due a second later; a stopped sampler drops it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_EQ(lateCallbacks, 0);
}

// A process table of one process on a fixture tree.
class FixtureTree {
public:
    FixtureTree()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-sampling-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ / "proc/4242");
    }
    ~FixtureTree()
    {
        csi_set_root(nullptr);
        csi_set_caller_uid(-1);
        std::filesystem::remove_all(root_);
    }
    void write(long bootTime, long cpuTicks)
    {
        std::ofstream(root_ / "proc/stat") << "cpu  10 0 10 100 0 0 0 0 0 0\nbtime " << bootTime << "\n";
        std::ofstream(root_ / "proc/4242/stat")
            << "4242 (busy tool) R 1 4242 4242 0 -1 0 0 0 0 0 " << cpuTicks
            << " 0 0 0 20 0 1 0 5000 1000000 100 18446744073709551615\n";
        std::ofstream(root_ / "proc/4242/status")
            << "Name:\tbusy tool\nUid:\t1000\t1000\t1000\t1000\nVmHWM:\t 2000 kB\nRssAnon:\t 1000 kB\n"
               "RssShmem:\t 0 kB\nVmSwap:\t 0 "
               "kB\nvoluntary_ctxt_switches:\t1\nnonvoluntary_ctxt_switches:\t1\n";
        std::ofstream(root_ / "proc/4242/io") << "read_bytes: 0\nwrite_bytes: 0\n";
    }
    std::string root() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

// Processes written into a fixture /proc; none has an executable link unless given one.
class ProcTree {
public:
    ProcTree()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-proctree-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ / "proc");
        std::ofstream(root_ / "proc/stat") << "cpu  10 0 10 100 0 0 0 0 0 0\nbtime 1700000000\n";
    }
    ~ProcTree()
    {
        csi_set_root(nullptr);
        csi_set_caller_uid(-1);
        std::filesystem::remove_all(root_);
    }
    // Owned by uid 1001: another user's process for the sampler's caller (uid 1000).
    void process(int pid, const std::string& kernelName, long cpuTicks, const std::string& commandLine = {})
    {
        std::filesystem::path folder = root_ / "proc" / std::to_string(pid);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "stat") << pid << " (" << kernelName << ") S 1 " << pid << " " << pid
                                       << " 0 -1 0 0 0 0 0 " << cpuTicks << " 0 0 0 20 0 1 0 " << 1000 + pid
                                       << " 1000000 100 18446744073709551615\n";
        std::ofstream(folder / "status") << "Name:\t" << kernelName
                                         << "\nUid:\t1001\t1001\t1001\t1001\nVmHWM:\t 200 kB\nRssAnon:\t 100 kB\n";
        std::ofstream(folder / "cmdline") << commandLine;
    }
    void executable(int pid, const std::string& path)
    {
        std::filesystem::create_symlink(path, root_ / "proc" / std::to_string(pid) / "exe");
    }
    std::string root() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

// A sampler over a fixture tree, as a normal user (uid 1000) who owns none of its processes.
struct TreeSampler {
    explicit TreeSampler(const ProcTree& tree)
    {
        csi_set_root(tree.root().c_str());
        csi_set_caller_uid(1000);
        Sampler::Environment environment;
        environment.readers = std::make_unique<LiveSamplerReaders>(rig.flags, clock, tree.root());
        environment.queue = std::make_unique<ManualQueue>();
        environment.clock = &clock;
        sampler = std::make_unique<Sampler>(ProcessGuide::empty(), rig.flags, Sampler::Options{},
                                            std::make_shared<NoBundles>(), nullptr, std::move(environment));
    }
    LiveRig rig;
    FakeClock clock;
    std::unique_ptr<Sampler> sampler;
};

const ProcessSample* findProcess(const Snapshot& snapshot, std::int32_t pid)
{
    for (const AppGroup& group : snapshot.apps)
        for (const ProcessSample& process : group.processes)
            if (process.pid == pid)
                return &process;
    return nullptr;
}

TEST(SamplerOnFixtureTree, FiveThousandProcessesAreAllListedAndTheNewestBusyOneLeads)
{
    ProcTree tree;
    constexpr int first = 1000;
    constexpr int count = 5000;
    constexpr int runaway = first + count - 1; // started last: the highest pid
    for (int pid = first; pid < runaway; ++pid)
        tree.process(pid, "sleep", 1);
    tree.process(runaway, "runaway", 10);
    TreeSampler rig(tree);

    Sampler::Update first_ = rig.sampler->sampleNow();
    EXPECT_EQ(first_.snapshot.processCount, count);
    tree.process(runaway, "runaway", 10 + sysconf(_SC_CLK_TCK)); // one second of CPU in one second
    rig.clock.advance(1);
    Sampler::Update second = rig.sampler->sampleNow();

    EXPECT_EQ(second.snapshot.processCount, count);
    EXPECT_EQ(second.snapshot.completeness, Completeness::full);
    const ProcessSample* busy = findProcess(second.snapshot, runaway);
    ASSERT_NE(busy, nullptr);
    ASSERT_TRUE(busy->cpuOfOneCore);
    EXPECT_NEAR(*busy->cpuOfOneCore, 100, 1e-6);
    ASSERT_FALSE(second.snapshot.apps.empty());
    const AppGroup& leader = *std::max_element(
        second.snapshot.apps.begin(), second.snapshot.apps.end(),
        [](const AppGroup& a, const AppGroup& b) { return a.cpuOfOneCore < b.cpuOfOneCore; });
    EXPECT_EQ(leader.name, "runaway");
    EXPECT_EQ(second.snapshot.apps.front().name, "runaway");
}

TEST(SamplerOnFixtureTree, NamesComeFromTheExecutableElseTheFirstArgumentElseTheKernel)
{
    ProcTree tree;
    struct Case {
        int pid;
        const char* kernelName;
        std::string commandLine;
        const char* executable; // null: the link cannot be read
        const char* expected;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {101, "fuzz-command-li", "/opt/fuzz/fuzz-command-line\0--runs=9\0"s, nullptr, "fuzz-command-line"},
        {102, "SamplingBenchma", "./SamplingBenchmarks\0"s, nullptr, "SamplingBenchmarks"},
        {103, "node", "/usr/bin/node\0server.js\0"s, "/usr/lib/nodejs/node-real", "node-real"},
        {104, "bash", "-bash\0"s, nullptr, "bash"},
        {105, "sshd", "sshd: alice@pts/0"s, nullptr, "sshd"},        // a rewritten title, not a file name
        {106, "kworker/0:1", ""s, nullptr, "kworker/0:1"},          // a kernel thread has no arguments
        {107, "memfd:sealed-91", "/usr/libexec/sealed-tool\0"s, nullptr, "sealed-tool"},
        {108, "invoice.sh", "/tmp/invoice\u202Efdp.sh\0"s, nullptr, "invoice.sh"}, // a reordering character
    };
    for (const Case& c : cases) {
        tree.process(c.pid, c.kernelName, 1, c.commandLine);
        if (c.executable)
            tree.executable(c.pid, c.executable);
    }
    TreeSampler rig(tree);
    Sampler::Update update = rig.sampler->sampleNow();
    for (const Case& c : cases) {
        const ProcessSample* process = findProcess(update.snapshot, c.pid);
        ASSERT_NE(process, nullptr) << c.pid;
        EXPECT_EQ(process->name, c.expected) << c.pid;
    }
}

TEST(SamplerOnFixtureTree, AProcessKeepsItsKeyWhenTheBootTimeMovesWithAClockStep)
{
    FixtureTree tree;
    tree.write(1'700'000'000, 100);
    csi_set_root(tree.root().c_str());
    csi_set_caller_uid(1000);
    LiveRig rig;
    FakeClock clock;
    Sampler::Environment environment;
    environment.readers = std::make_unique<LiveSamplerReaders>(rig.flags, clock, tree.root());
    environment.queue = std::make_unique<ManualQueue>();
    environment.clock = &clock;
    Sampler sampler(ProcessGuide::empty(), rig.flags, Sampler::Options{}, std::make_shared<NoBundles>(),
                    nullptr, std::move(environment));

    Sampler::Update first = sampler.sampleNow();
    ASSERT_EQ(first.snapshot.processCount, 1);
    std::uint64_t start = first.snapshot.apps.at(0).processes.at(0).startTime;
    EXPECT_EQ(start, 1'700'000'000ull * 1'000'000 + 5000ull * 1'000'000 / sysconf(_SC_CLK_TCK));

    // The wall clock was stepped: /proc/stat now reports another boot time. One second of CPU in two.
    tree.write(1'700'000'100, 100 + sysconf(_SC_CLK_TCK));
    clock.advance(2);
    Sampler::Update second = sampler.sampleNow();
    const ProcessSample& process = second.snapshot.apps.at(0).processes.at(0);
    EXPECT_EQ(process.startTime, start);
    ASSERT_TRUE(process.cpuOfOneCore);
    EXPECT_NEAR(*process.cpuOfOneCore, 50, 1e-6);
}

} // namespace
} // namespace quorvel::testing
