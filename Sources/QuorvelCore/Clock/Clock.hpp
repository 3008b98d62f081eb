#pragma once
// The clocks every engine measures with. Engines take a Clock so that tests drive time by hand instead of
// sleeping.

#include <atomic>
#include <string>

namespace quorvel {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds on the uptime clock (CLOCK_MONOTONIC: does not run while the machine sleeps).
    virtual double uptime() const = 0;
    // Wall-clock seconds since 1970-01-01 (CLOCK_REALTIME).
    virtual double now() const = 0;
    // CPU seconds spent by the calling thread (CLOCK_THREAD_CPUTIME_ID).
    virtual double threadCPU() const = 0;
};

// The machine's own clocks.
class SystemClock final : public Clock {
public:
    double uptime() const override;
    double now() const override;
    double threadCPU() const override;

    // One process-wide instance; it holds no state.
    static const SystemClock& shared();
};

// A clock that moves only when told to. Safe to read from several threads.
class FakeClock final : public Clock {
public:
    explicit FakeClock(double uptime = 1000.0, double now = 1'800'000'000.0) : uptime_(uptime), now_(now) {}

    double uptime() const override { return uptime_.load(); }
    double now() const override { return now_.load(); }
    double threadCPU() const override { return threadCPU_.load(); }

    // Moves uptime and wall clock forward together, as real time passing does.
    void advance(double seconds)
    {
        uptime_ = uptime_.load() + seconds;
        now_ = now_.load() + seconds;
    }
    void setUptime(double seconds) { uptime_ = seconds; }
    void setNow(double seconds) { now_ = seconds; }
    void setThreadCPU(double seconds) { threadCPU_ = seconds; }

private:
    std::atomic<double> uptime_;
    std::atomic<double> now_;
    std::atomic<double> threadCPU_{0.0};
};

// The local time of day as the machine's locale writes it (strftime's "%X"), for diagnostic log lines.
std::string localTimeOfDay();

} // namespace quorvel
