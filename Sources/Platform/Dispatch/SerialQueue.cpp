/*
 * Runs a worker thread that takes work from a ready list shared with callers under one mutex. Each
 * pass first moves due delayed work and timer fires to the end of that list, then runs one item
 * unlocked, or sleeps until the next wake time. Callers add an entry and signal `wake`; the worker
 * signals `idle` when it finds nothing to run, which is what drain waits for. Shutdown sets
 * `stopping`, and the worker leaves its loop only once the ready list is empty.
 */
#include "Platform/Dispatch/SerialQueue.hpp"

#include "Platform/Dispatch/QueueCore.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvel {

using dispatch::QueueCore;

namespace {

// Thread names hold 15 characters; the end of a reverse-DNS label is the part that tells queues apart.
void nameThisThread(const std::string& label)
{
    // pthread_setname_np refuses a longer name outright, so "app.quorvel.history" (19 characters)
    // becomes "quorvel.history".
    std::string name = label.size() > 15 ? label.substr(label.size() - 15) : label;
    pthread_setname_np(pthread_self(), name.c_str());
}

void lowerThisThreadsPriority()
{
    // On Linux the nice value belongs to a thread, so passing the thread id leaves the rest of the
    // process alone.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
}

void runGuarded(const std::function<void()>& work, const std::string& label)
{
    // An exception that left the thread's function would end the process, so it is logged and the
    // worker goes on.
    try {
        work();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Quorvel: work on %s threw: %s\n", label.c_str(), error.what());
    } catch (...) {
        std::fprintf(stderr, "Quorvel: work on %s threw\n", label.c_str());
    }
}

// Moves everything due by now onto the ready list. Called with the mutex held.
void collectDue(QueueCore& core)
{
    for (std::uint64_t id : core.schedule.takeDue(dispatch::monotonicNanoseconds())) {
        // Delayed work and timers draw ids from one counter, so an id is in at most one of the two
        // maps.
        if (auto delayed = core.delayed.find(id); delayed != core.delayed.end()) {
            core.ready.push_back({std::move(delayed->second.work), 0, 0});
            core.delayed.erase(delayed);
        } else if (auto timer = core.timers.find(id); timer != core.timers.end()) {
            if (timer->second.firePending)
                continue; // the last fire has not run yet; a queue that is behind does not pile them up
            timer->second.firePending = true;
            // The shared handler keeps the callable alive if it cancels its own timer while
            // running.
            auto handler = timer->second.handler;
            core.ready.push_back({[handler] { (*handler)(); }, id, timer->second.generation});
        }
    }
}

bool isIdle(const QueueCore& core)
{
    if (core.exited)
        return true;
    if (!core.ready.empty() || core.running)
        return false;
    auto earliest = core.schedule.earliestDeadline();
    return !earliest || *earliest > dispatch::monotonicNanoseconds();
}

void runWorker(std::shared_ptr<QueueCore> core, SerialQueue::Priority priority)
{
    nameThisThread(core->label);
    if (priority == SerialQueue::Priority::utility)
        lowerThisThreadsPriority();

    std::unique_lock lock(core->mutex);
    for (;;) {
        collectDue(*core);
        if (!core->ready.empty()) {
            QueueCore::Ready next = std::move(core->ready.front());
            core->ready.pop_front();
            if (next.timerId != 0) {
                auto timer = core->timers.find(next.timerId);
                if (timer == core->timers.end() || timer->second.generation != next.generation)
                    continue; // cancelled or re-armed since it came due
                timer->second.firePending = false;
            }
            // Set before unlocking, so that drain does not take an empty ready list for idle while
            // this item runs.
            core->running = true;
            lock.unlock();
            runGuarded(next.work, core->label);
            next.work = nullptr; // release captured state outside the lock
            lock.lock();
            core->running = false;
            continue;
        }
        if (core->stopping)
            break;
        core->idle.notify_all();
        if (auto wake = core->schedule.nextWake()) {
            // The deadline may have passed since collectDue looked; then the loop goes round again
            // without sleeping.
            std::int64_t wait = *wake - dispatch::monotonicNanoseconds();
            if (wait > 0)
                core->wake.wait_for(lock, std::chrono::nanoseconds(wait));
        } else {
            core->wake.wait(lock);
        }
    }
    core->exited = true;
    core->idle.notify_all();
}

} // namespace

SerialQueue::SerialQueue(std::string label, Priority priority)
    : core_(std::make_shared<QueueCore>(std::move(label)))
{
    thread_ = std::thread(runWorker, core_, priority);
}

SerialQueue::~SerialQueue()
{
    shutdown();
}

const std::string& SerialQueue::label() const
{
    return core_->label;
}

void SerialQueue::async(std::function<void()> work)
{
    std::lock_guard lock(core_->mutex);
    if (core_->stopping)
        return;
    core_->ready.push_back({std::move(work), 0, 0});
    core_->wake.notify_one();
}

void SerialQueue::asyncAfter(double seconds, std::function<void()> work)
{
    std::lock_guard lock(core_->mutex);
    if (core_->stopping)
        return;
    std::uint64_t id = core_->nextId++;
    // NaN and negative delays become 0, and the cap of 1e9 seconds keeps the product at 1e18,
    // which fits in 64 bits.
    std::int64_t delay = seconds > 0 ? static_cast<std::int64_t>(std::min(seconds, 1e9) * 1e9) : 0;
    core_->delayed[id] = {std::move(work)};
    core_->schedule.set(id, dispatch::monotonicNanoseconds() + delay);
    core_->wake.notify_one();
}

std::unique_ptr<QueueTimer> SerialQueue::makeTimer(std::function<void()> handler)
{
    std::lock_guard lock(core_->mutex);
    std::uint64_t id = core_->nextId++;
    // On a stopping queue the timer is still returned, but without an entry, so scheduling it does
    // nothing.
    if (!core_->stopping)
        core_->timers[id] = {std::make_shared<std::function<void()>>(std::move(handler)), 0, false};
    return std::make_unique<QueueTimer>(core_, id);
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == thread_.get_id();
}

void SerialQueue::drain()
{
    if (isCurrent())
        return;
    std::unique_lock lock(core_->mutex);
    while (!isIdle(*core_)) {
        // A deadline that has passed needs the worker awake; it tells `idle` once it has run the work.
        core_->wake.notify_one();
        core_->idle.wait_for(lock, std::chrono::milliseconds(50));
    }
}

void SerialQueue::shutdown()
{
    {
        std::lock_guard lock(core_->mutex);
        core_->stopping = true;
        core_->schedule.clear();
        core_->delayed.clear();
        core_->timers.clear();
        core_->wake.notify_all();
    }
    // A second call ends here, as the thread was joined or detached by the first; the destructor
    // relies on this after an explicit shutdown.
    if (!thread_.joinable())
        return;
    if (isCurrent())
        thread_.detach(); // the worker holds the shared state and ends after the current work
    else
        thread_.join();
}

} // namespace quorvel
