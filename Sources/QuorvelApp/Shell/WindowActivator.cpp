#include "QuorvelApp/Shell/WindowActivator.hpp"

#include "Platform/DesktopWindows/WindowActivation.hpp"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

namespace quorvel {

std::function<bool(std::int32_t)> windowActivator()
{
    return [](std::int32_t pid) {
#if QT_CONFIG(xcb)
        auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (x11 != nullptr && x11->connection() != nullptr)
            return windowActivation::activate(x11->connection(), pid);
#endif
        (void)pid;
        return false;
    };
}

} // namespace quorvel
