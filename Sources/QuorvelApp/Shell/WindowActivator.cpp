/*
 * Builds callables that look up the X11 connection at each call instead of keeping it, so they can
 * be made before the application object exists.
 */
#include "QuorvelApp/Shell/WindowActivator.hpp"

#include "Platform/DesktopWindows/WindowActivation.hpp"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

namespace quorvel {

std::function<xcb_connection_t*()> displayConnection()
{
    return []() -> xcb_connection_t* {
#if QT_CONFIG(xcb)
        auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (x11 != nullptr)
            return x11->connection();
#endif
        return nullptr;
    };
}

std::function<bool(std::int32_t)> windowActivator()
{
    // Without a connection the answer is false and activate is not called, so it never receives
    // null.
    return [connection = displayConnection()](std::int32_t pid) {
        xcb_connection_t* display = connection();
        return display != nullptr && windowActivation::activate(display, pid);
    };
}

} // namespace quorvel
