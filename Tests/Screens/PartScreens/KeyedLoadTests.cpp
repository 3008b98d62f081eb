#include "QuorvelApp/Model/KeyedLoad.hpp"

#include "Platform/Dispatch/ManualMainExecutor.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace quorvel {
namespace {

// Background work held until the test runs it, in any order.
struct HeldJobs {
    std::vector<std::function<void()>> jobs;
    KeyedLoad<int>::Background runner()
    {
        return [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    }
};

TEST(KeyedLoad, OnlyTheNewestKeysResultIsApplied)
{
    HeldJobs held;
    ManualMainExecutor main;
    KeyedLoad<int> load(held.runner(), &main);
    std::vector<int> applied;
    int reads = 0;
    auto job = [&reads](int value) { return [&reads, value] { ++reads; return value; }; };
    auto apply = [&applied](int value) { applied.push_back(value); };

    EXPECT_TRUE(load.start("hour-1", job(1), apply));
    // The same key again starts nothing.
    EXPECT_FALSE(load.start("hour-1", job(9), apply));
    EXPECT_TRUE(load.start("day-1", job(2), apply));
    ASSERT_EQ(held.jobs.size(), 2u);

    // The newer job finishes first; the overtaken one then skips its read entirely.
    held.jobs[1]();
    held.jobs[0]();
    main.runPending();
    EXPECT_EQ(applied, std::vector<int>{2});
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(load.starts(), 2);
}

TEST(KeyedLoad, AResultFinishingAfterASupersedingStartIsDropped)
{
    HeldJobs held;
    ManualMainExecutor main;
    KeyedLoad<int> load(held.runner(), &main);
    std::vector<int> applied;
    auto apply = [&applied](int value) { applied.push_back(value); };
    load.start("week-4", [] { return 4; }, apply);
    held.jobs[0]();
    // The key changed while the result waited for the main thread.
    load.start("week-5", [] { return 5; }, apply);
    main.runPending();
    EXPECT_TRUE(applied.empty());
    held.jobs[1]();
    main.runPending();
    EXPECT_EQ(applied, std::vector<int>{5});

    // After a cancel the same key loads again; the cancelled result never lands.
    load.start("week-6", [] { return 6; }, apply);
    load.cancel();
    EXPECT_EQ(load.key(), std::nullopt);
    held.jobs[2]();
    main.runPending();
    EXPECT_TRUE(load.start("week-5", [] { return 7; }, apply));
    held.jobs[3]();
    main.runPending();
    EXPECT_EQ(applied, (std::vector<int>{5, 7}));
}

TEST(KeyedLoad, NeverCallsAnOwnerThatHasGone)
{
    HeldJobs held;
    ManualMainExecutor main;
    auto applied = std::make_shared<int>(0);
    {
        struct Owner {
            Owner(KeyedLoad<int>::Background runner, MainExecutor* main, std::shared_ptr<int> count)
                : load(std::move(runner), main), count(std::move(count))
            {
            }
            KeyedLoad<int> load;
            std::shared_ptr<int> count;
        };
        auto owner = std::make_unique<Owner>(held.runner(), &main, applied);
        Owner* raw = owner.get();
        owner->load.start("hour-1", [] { return 1; }, [raw](int) { ++*raw->count; });
        held.jobs[0]();
        owner.reset();
    }
    // The result is posted after its owner went: it finds the load gone and touches nothing.
    main.runPending();
    EXPECT_EQ(*applied, 0);
}

TEST(KeyedLoad, RunsInlineWithoutABackgroundRunner)
{
    KeyedLoad<int> load({}, nullptr);
    int applied = 0;
    load.start("hour-0", [] { return 3; }, [&applied](int value) { applied = value; });
    EXPECT_EQ(applied, 3);
    load.restart("hour-0", [] { return 4; }, [&applied](int value) { applied = value; });
    EXPECT_EQ(applied, 4);
}

} // namespace
} // namespace quorvel
