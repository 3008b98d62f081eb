/*
 * Runs SerialQueue on its real thread and checks order, delays, timers, shutdown, exceptions and
 * the hand-over to a main executor. Work items write into the test's local variables, and drain()
 * lets the test read them afterwards, since it returns when the work that is due has finished. It
 * does not wait for later deadlines, so tests of delayed work poll with eventually() and guard the
 * shared data with a mutex or an atomic.
 */
#include "Platform/Dispatch/ManualMainExecutor.hpp"
#include "Platform/Dispatch/SerialQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// Waits (up to a generous bound, so a loaded machine does not fail the test) until `done` holds.
template <class Predicate> bool eventually(Predicate done)
{
    auto limit = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace

TEST(SerialQueue, RunsWorkInOrderOnOneNamedThread)
{
    SerialQueue queue("app.quorvel.sampler");
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::string name;
    for (int i = 0; i < 100; ++i)
        queue.async([&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            EXPECT_TRUE(queue.isCurrent());
        });
    queue.async([&] {
        // Linux limits a thread name to 15 characters plus the terminating zero. The label has 19,
        // and the expected name is its last 15, without "app.".
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
    });
    queue.drain();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()), 100);
    EXPECT_EQ(name, "quorvel.sampler");
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, DelayedWorkRunsByDeadlineAndDrainWaitsOnlyForWhatIsDue)
{
    SerialQueue queue("test.delayed");
    std::mutex mutex;
    std::vector<int> order;
    auto record = [&](int value) {
        return [&, value] {
            std::lock_guard lock(mutex);
            order.push_back(value);
        };
    };
    // Armed in the order 2, 1 and before 0 is queued, so the expected 0, 1, 2 can come from the
    // deadlines but not from the order of the calls.
    queue.asyncAfter(0.03, record(2));
    queue.asyncAfter(0.01, record(1));
    queue.asyncAfter(3600, record(99)); // far away: drain must not wait for it
    queue.async(record(0));
    // drain() alone would not do here, because the 10 ms and 30 ms items may not be due yet when
    // it is called.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return order.size() == 3;
    }));
    queue.drain();
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(SerialQueue, RepeatingTimerFiresUntilCancelledAndCanBeRescheduled)
{
    SerialQueue queue("test.timer");
    std::atomic<int> fires{0};
    auto timer = queue.makeTimer([&] { ++fires; });
    queue.drain();
    EXPECT_EQ(fires, 0) << "a new timer is disarmed";

    timer->schedule(0, 0.005, 0.001);
    ASSERT_TRUE(eventually([&] { return fires >= 3; }));

    timer->schedule(3600, 3600); // re-armed far away: no more fires
    queue.drain();
    // Read after the drain, so that a beat already under way is counted before the comparison
    // starts.
    int afterReschedule = fires;
    // Occupies the queue for 20 ms, long enough for about four beats of the old 5 ms interval to
    // come due if the timer were still on it.
    queue.async([] { std::this_thread::sleep_for(20ms); });
    queue.drain();
    EXPECT_EQ(fires, afterReschedule);

    timer->schedule(0, 0.005);
    ASSERT_TRUE(eventually([&] { return fires >= afterReschedule + 2; }));
    timer->cancel();
    queue.drain();
    int afterCancel = fires;
    timer->schedule(0, 0.001); // cancelling is final
    queue.async([] { std::this_thread::sleep_for(20ms); });
    queue.drain();
    EXPECT_EQ(fires, afterCancel);
    EXPECT_TRUE(timer->isCancelled());
}

TEST(SerialQueue, ShutdownRunsQueuedWorkAndDropsDelayedWork)
{
    std::atomic<int> ran{0};
    // Declared outside the block so that the timer outlives its queue.
    std::unique_ptr<QueueTimer> timer;
    {
        SerialQueue queue("test.shutdown");
        // Keeps the thread busy so that the ten items are still waiting when shutdown() is called
        // and it has to let them finish.
        queue.async([] { std::this_thread::sleep_for(10ms); });
        for (int i = 0; i < 10; ++i)
            queue.async([&] { ++ran; });
        // Adding 1000 makes a wrongly run item stand out from the expected count of 10.
        queue.asyncAfter(3600, [&] { ran += 1000; });
        timer = queue.makeTimer([&] { ran += 1000; });
        timer->schedule(3600);
        queue.shutdown();
        EXPECT_EQ(ran, 10);
        queue.async([&] { ran += 1000; }); // after shutdown: dropped
    }
    EXPECT_EQ(ran, 10);
    timer->schedule(0); // outliving its queue is harmless
    timer.reset();
}

TEST(SerialQueue, WorkThatThrowsDoesNotStopTheQueue)
{
    SerialQueue queue("test.throws");
    bool ranAfter = false;
    // An exception that left the queue's thread uncaught would end the whole process through
    // std::terminate.
    queue.async([] { throw std::runtime_error("boom"); });
    queue.async([&] { ranAfter = true; });
    queue.drain();
    EXPECT_TRUE(ranAfter);
}

TEST(SerialQueue, ResultsReachTheMainExecutorOnlyWhenItRuns)
{
    SerialQueue queue("test.main");
    ManualMainExecutor main;
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i)
        queue.async([&, i] { main.post([&, i] { seen.push_back(i); }); });
    queue.drain();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(main.pendingCount(), 3u);

    main.post([&] { main.post([&] { seen.push_back(9); }); }); // posted while running: waits for next run
    // Four tasks were pending: three from the queue and the outer one posted here. The inner task
    // is left for the next run, which therefore returns 1.
    EXPECT_EQ(main.runPending(), 4u);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(main.runPending(), 1u);
    EXPECT_EQ(seen.back(), 9);
}
