#pragma once
// SIGTERM read on the main thread. The signal is blocked in main() before any thread starts, so every thread
// inherits the block and the kernel queues the signal for the signalfd instead of killing the process; the
// main loop then reads it like any other event. (An ignored signal would never reach the signalfd.)

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace quorvel {

class TerminationSignal : public QObject {
public:
    // Blocks SIGTERM for the calling thread and every thread it starts later. Call first thing in main().
    static void blockBeforeThreadsStart();

    // Reads SIGTERM through a signalfd on this thread's event loop and runs `onTerminate` for it. A signalfd
    // that cannot be made leaves the handler unused, with one log line.
    explicit TerminationSignal(std::function<void()> onTerminate, QObject* parent = nullptr);
    ~TerminationSignal() override;

    bool isListening() const { return descriptor_ >= 0; }

private:
    void drain();

    int descriptor_ = -1;
    std::function<void()> onTerminate_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace quorvel
