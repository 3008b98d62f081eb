#pragma once
// Hands work to the Qt event loop of the main thread, in the order it was posted.

#include "Platform/Dispatch/MainExecutor.hpp"

#include <QObject>

namespace quorvel {

class QtMainExecutor final : public MainExecutor {
public:
    // Work runs on the thread of `context` (the application object); it is dropped when `context` is gone.
    explicit QtMainExecutor(QObject* context) : context_(context) {}
    void post(std::function<void()> work) override;

private:
    QObject* context_;
};

} // namespace quorvel
