#pragma once
// The state one serial queue shares with its worker thread and its timers. Timers hold it weakly, so a timer
// that outlives its queue does nothing instead of touching freed memory. Internal to the Dispatch layer.

#include "Platform/Dispatch/TimerSchedule.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quorvel::dispatch {

// Nanoseconds on CLOCK_MONOTONIC, the clock every deadline of a queue is on.
std::int64_t monotonicNanoseconds();

struct QueueCore {
    struct Ready {
        std::function<void()> work;
        std::uint64_t timerId = 0; // 0 for plain work
        std::uint64_t generation = 0;
    };
    struct Delayed {
        std::function<void()> work;
    };
    struct Timer {
        std::shared_ptr<std::function<void()>> handler;
        std::uint64_t generation = 0;
        bool firePending = false;
    };

    explicit QueueCore(std::string queueLabel) : label(std::move(queueLabel)) {}

    // Arms, re-arms or disarms timer `id`; all under `mutex`.
    void armTimer(std::uint64_t id, std::int64_t deadline, std::int64_t interval, std::int64_t leeway);
    void cancelTimer(std::uint64_t id);

    const std::string label;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Ready> ready;
    TimerSchedule schedule;
    std::unordered_map<std::uint64_t, Delayed> delayed;
    std::unordered_map<std::uint64_t, Timer> timers;
    std::uint64_t nextId = 1;
    bool running = false;
    bool stopping = false;
    bool exited = false;
};

} // namespace quorvel::dispatch
