// The details loader with a fake reader, background jobs the test runs when it chooses and a manual main
// thread: one read per key, overtaken and cancelled reads dropped, a destroyed loader never touched, and the
// trust fallbacks.

#include "QuorvelApp/Screens/ProcessPanel/ProcessDetailsLoader.hpp"

#include "Platform/Dispatch/ManualMainExecutor.hpp"

#include <gtest/gtest.h>

#include <deque>

namespace quorvel {
namespace {

// Walks a ProcessDetailsLoader by hand through its two hand-offs: load queues a job, running the
// job calls the fake reader, and the result then waits on the ManualMainExecutor until runPending
// delivers it. Nothing moves from one stage to the next unless a test moves it, so a second load,
// a cancel or the loader's destruction can be placed in exactly the gap under test. Samples get a
// start time derived from their pid, so two samples made for one pid count as the same process.
ProcessSample process(std::int32_t pid, std::optional<std::string> path = std::nullopt)
{
    ProcessSample made;
    made.pid = pid;
    made.startTime = 1000 + static_cast<std::uint64_t>(pid);
    made.name = "p" + std::to_string(pid);
    made.path = std::move(path);
    return made;
}

struct Harness {
    std::deque<std::function<void()>> jobs;
    std::vector<std::int32_t> readPIDs;
    ManualMainExecutor main;
    int changes = 0;

    // The lambdas given to the loader capture this harness, so it must stay at one address and
    // outlive the loader. Each test declares the harness first, which makes the loader go first at
    // the end of the scope.
    std::unique_ptr<ProcessDetailsLoader> make()
    {
        auto loader = std::make_unique<ProcessDetailsLoader>(
            [this](const ProcessSample& sample) {
                readPIDs.push_back(sample.pid);
                ProcessDetails details;
                details.commandLine = sample.name;
                details.trust.signer = sample.name;
                return details;
            },
            [this](std::function<void()> job) { jobs.push_back(std::move(job)); }, main);
        loader->onChange = [this] { ++changes; };
        return loader;
    }
    void runJob(std::size_t index)
    {
        // The job leaves the queue before it runs, so a job that queues another one cannot change
        // the deque while one of its own elements is executing.
        auto job = std::move(jobs[index]);
        jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(index));
        job();
    }
};

TEST(ProcessDetailsLoader, ALateReadOfAnEarlierSelectionIsDropped)
{
    Harness harness;
    auto loader = harness.make();
    loader->load(process(1));
    harness.runJob(0); // A's read is under way...
    loader->load(process(2));
    // The first job has already left the queue, so index 0 is now the second selection's. Both
    // reads are done before the main thread runs once, and the single change counted below shows
    // that the first result was discarded.
    harness.runJob(0); // ...and B's finishes after it.
    harness.main.runPending();

    ASSERT_TRUE(loader->detailsFor());
    EXPECT_EQ(loader->detailsFor()->pid, 2);
    EXPECT_EQ(loader->details()->commandLine, "p2");
    EXPECT_EQ(harness.changes, 1);
    EXPECT_EQ(loader->detailsOf(process(1).id()), nullptr);
}

TEST(ProcessDetailsLoader, ABurstOfSelectionsReadsOnlyTheLast)
{
    Harness harness;
    auto loader = harness.make();
    for (int pid = 1; pid <= 50; ++pid)
        loader->load(process(pid));
    // Every queued job is run, yet the reader may see pid 50 alone: a job whose selection was
    // overtaken before it started has to stop before reading.
    while (!harness.jobs.empty())
        harness.runJob(0);
    harness.main.runPending();

    EXPECT_EQ(harness.readPIDs, std::vector<std::int32_t>{50});
    EXPECT_EQ(loader->detailsFor()->pid, 50);
    EXPECT_EQ(harness.changes, 1);
}

TEST(ProcessDetailsLoader, TheSameKeyIsReadOnceAndCancellingDropsTheRead)
{
    Harness harness;
    auto loader = harness.make();
    loader->load(process(1));
    loader->load(process(1));
    // The second load finds the key still loading, and the third, further down, finds its details
    // already there. Neither may queue a job.
    EXPECT_EQ(harness.jobs.size(), 1u);
    harness.runJob(0);
    harness.main.runPending();
    loader->load(process(1));
    EXPECT_TRUE(harness.jobs.empty());

    loader->load(process(2));
    harness.runJob(0);
    // The read is finished here and just its delivery is pending, so cancelling has to take effect
    // on the main-thread side too.
    loader->cancel();
    harness.main.runPending();
    // The details of the first process stay, but belong to it only.
    EXPECT_EQ(loader->detailsFor()->pid, 1);
    EXPECT_EQ(harness.changes, 1);
    EXPECT_EQ(loader->loadingKey(), std::nullopt);
}

TEST(ProcessDetailsLoader, AResultArrivingAfterTheLoaderIsGoneChangesNothing)
{
    Harness harness;
    auto loader = harness.make();
    loader->load(process(1));
    loader.reset();
    harness.runJob(0);
    // The count of one shows that the delivery did run after the loader was destroyed; it has to
    // notice that by itself and leave onChange alone.
    EXPECT_EQ(harness.main.runPending(), 1u);
    EXPECT_EQ(harness.changes, 0);
}

TEST(ProcessDetailsLoader, TrustComesFromTheDetailsThenTheCache)
{
    Harness harness;
    auto loader = harness.make();
    TrustInfo cachedTrust;
    cachedTrust.signer = "cache";
    std::vector<std::string> asked;
    auto cache = [&](const std::string& path) -> std::optional<TrustInfo> {
        asked.push_back(path);
        return path == "/known" ? std::optional<TrustInfo>(cachedTrust) : std::nullopt;
    };

    EXPECT_EQ(loader->trust(process(1), cache), std::nullopt);
    // Without a path the cache is not asked at all, rather than asked with an empty one.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(loader->trust(process(1, "/unknown"), cache), std::nullopt);
    EXPECT_EQ(loader->trust(process(1, "/known"), cache), cachedTrust);

    loader->load(process(1));
    harness.runJob(0);
    harness.main.runPending();
    // A pathless process gets the facts its details read.
    EXPECT_EQ(loader->trust(process(1), cache)->signer, "p1");
    // The loaded details belong to pid 1, so pid 2 must not get the signer "p1" and falls back to
    // the cache entry for its path.
    EXPECT_EQ(loader->trust(process(2, "/known"), cache), cachedTrust);
}

} // namespace
} // namespace quorvel
