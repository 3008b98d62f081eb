#pragma once
// The helper ends itself once nobody has asked anything for a minute and no lease is held. A tick every 30
// seconds looks at the time of the latest request; so the helper ends 60 to 90 seconds after it.

#include "QuorvelCore/Clock/Clock.hpp"

#include <mutex>
#include <optional>

namespace quorvel {

class IdleExit {
public:
    static constexpr double tickSeconds = 30;
    static constexpr double idleSeconds = 60;

    explicit IdleExit(const Clock& clock = SystemClock::shared()) : clock_(clock) {}

    // A request, an accepted connection or a held lease keeps the helper alive.
    void touch();
    // Seconds since the latest touch; the first call counts as a touch.
    double secondsIdle();

private:
    const Clock& clock_;
    std::mutex mutex_;
    std::optional<double> last_;
};

} // namespace quorvel
