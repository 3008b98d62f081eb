#pragma once
// A one-shot timer for the banner's automatic hide, so tests can run its seconds on a fake clock.

#include <QTimer>

#include <functional>
#include <memory>

namespace quorvel {

class HideTimer {
public:
    virtual ~HideTimer() = default;
    // Runs `action` once after `seconds`, replacing anything started before.
    virtual void start(double seconds, std::function<void()> action) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// On the main loop, measured on the monotonic clock.
class QtHideTimer : public HideTimer {
public:
    QtHideTimer()
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto action = std::move(action_);
            action_ = nullptr;
            if (action)
                action();
        });
    }
    void start(double seconds, std::function<void()> action) override
    {
        action_ = std::move(action);
        timer_.start(static_cast<int>(seconds * 1000));
    }
    void cancel() override
    {
        timer_.stop();
        action_ = nullptr;
    }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> action_;
};

} // namespace quorvel
