/*
 * Queues work on the context's event loop, never running it inside post.
 */
#include "QuorvelApp/Model/QtMainExecutor.hpp"

#include <QMetaObject>

namespace quorvel {

void QtMainExecutor::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
}

} // namespace quorvel
