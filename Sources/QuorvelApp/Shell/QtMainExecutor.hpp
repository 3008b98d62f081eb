#pragma once
// Work handed to the main thread through the Qt event loop.

#include "Platform/Dispatch/MainExecutor.hpp"

#include <QCoreApplication>
#include <QMetaObject>

namespace quorvel {

class QtMainExecutor final : public MainExecutor {
public:
    void post(std::function<void()> work) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [work = std::move(work)] { work(); },
                                  Qt::QueuedConnection);
    }
};

} // namespace quorvel
